#pragma once

#include "ScreenshotSceneInfo.h"

#include <QSet>
#include <optional>

namespace kestrum {

// Recognises a thread of dated comments (under a video or a post): date lines,
// each with an author line a little above it and the comment text near it.
class CommentThreadDetector {
public:
    CommentThreadDetector() = delete;

    // Kind comments with the first four rows (author or "—"; date, " — ",
    // comment text cut to 170 characters) and the number of comments found.
    static std::optional<ScreenshotSceneInfo> commentsScene(const QString& text);
    static bool isDateLine(const QString& line);
    static bool isNicknameLine(const QString& line);
    // Short replies that look like names but are comment text.
    static const QSet<QString>& reactionWords();
};

} // namespace kestrum
