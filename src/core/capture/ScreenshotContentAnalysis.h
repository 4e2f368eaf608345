#pragma once

#include "ScreenshotSceneInfo.h"

#include <QString>
#include <optional>

namespace kestrum {

// The scene chosen for a screenshot's recognised text and the hints it gives
// the prompt being made. Not stored.
struct ScreenshotContentAnalysis {
    ScreenshotSceneInfo scene;
    // "video", "web", "code" or "writing"; replaces the ordinary category rule.
    std::optional<QString> categoryOverride;
    // Replaces the ordinary title.
    std::optional<QString> titleOverride;

    friend bool operator==(const ScreenshotContentAnalysis&, const ScreenshotContentAnalysis&) = default;
};

} // namespace kestrum
