#pragma once

#include "ScreenshotSceneInfo.h"

#include <optional>

namespace kestrum {

// Recognises the text of a video player: a playback position, time stamps,
// playback words of the six interface languages, episode codes.
class MediaSceneDetector {
public:
    MediaSceneDetector() = delete;

    // Kind media with the title line (cut to 90 characters), whether that title
    // is trusted as the name of what is playing, and the playback position.
    static std::optional<ScreenshotSceneInfo> mediaScene(const QString& text);
    // A position with a length (such as 1:23 / 45:07), or a time stamp with
    // hours or with a leading zero: a player beyond doubt.
    static bool isExplicitMedia(const QString& text);
    // A codec or track label ("h264: ...") or a lone player control ("pause", "4k").
    static bool isTechnicalTitle(const QString& title);
};

} // namespace kestrum
