#pragma once

#include "ScreenshotSceneInfo.h"

#include <optional>

namespace kestrum {

// The chat, code, document and web detectors of the scene analysis. Each takes
// the trimmed recognised text and gives its scene when the text qualifies.
class TextSceneDetectors {
public:
    TextSceneDetectors() = delete;

    // A messenger or assistant named in the text (its name as written is the
    // title), or at least two chat words.
    static std::optional<ScreenshotSceneInfo> chatScene(const QString& text);
    // Enough braces and semicolons, or code keywords.
    static std::optional<ScreenshotSceneInfo> codeScene(const QString& text);
    // Document words or page numbers.
    static std::optional<ScreenshotSceneInfo> documentScene(const QString& text);
    // The first address-like token names the site.
    static std::optional<ScreenshotSceneInfo> webScene(const QString& text);
};

} // namespace kestrum
