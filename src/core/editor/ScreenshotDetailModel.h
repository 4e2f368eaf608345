#pragma once

#include "core/capture/ScreenshotAnnotation.h"
#include "core/settings/AppLanguage.h"

#include <QList>
#include <QString>

namespace kestrum {

// What the screenshot detail shows of an annotation: the scene block's
// heading, symbol and rows, and which blocks appear.
class ScreenshotDetailModel {
public:
    struct Row {
        QString title; // already in the interface language
        QString value;
        friend bool operator==(const Row&, const Row&) = default;
    };

    static QString sceneHeading(ScreenshotSceneKind kind, std::optional<qint64> count, AppLanguage language);
    static QString sceneSymbol(ScreenshotSceneKind kind);
    // The scene's own rows when it has some, else the kind's rows from its fields.
    static QList<Row> sceneRows(const ScreenshotSceneInfo& scene, AppLanguage language);
    static bool showsSceneBlock(const ScreenshotAnnotation& annotation);
    static bool showsRecognizedText(const ScreenshotAnnotation& annotation);
    // "S01E05" as a word of its own.
    static bool looksLikeEpisode(const QString& title);
    // The prompt's source for display: "Unknown" (exactly) is shown translated.
    static QString sourceName(const QString& sourceApp, AppLanguage language);
};

} // namespace kestrum
