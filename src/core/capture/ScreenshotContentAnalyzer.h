#pragma once

#include "ScreenshotContentAnalysis.h"

#include <QString>

namespace kestrum {

// Decides what a screenshot shows from its recognised text alone: no image,
// locale, stored data or network. Pure functions, safe on any thread.
//
// The detectors themselves live in TextSceneDetectors (chat, code, document,
// web), MediaSceneDetector and CommentThreadDetector; SceneText holds the
// shared line routines.
class ScreenshotContentAnalyzer {
public:
    ScreenshotContentAnalyzer() = delete;

    // Longest recognised text analysed, in UTF-16 units; longer text is cut
    // (at a character boundary) before any pattern sees it.
    static constexpr int kMaxAnalyzedLength = 16 * 1024;

    // Runs the detectors in their fixed order of precedence and gives the
    // first scene that qualifies with its category and title hints. Empty or
    // blank text is an image scene.
    static ScreenshotContentAnalysis analyze(const QString& ocrText);

    // The text's lines without time stamps or addresses, joined by spaces,
    // cut at a space to at most limit characters (then ending in "…").
    static QString cleanExcerpt(const QString& text, int limit);
};

} // namespace kestrum
