#pragma once

#include "core/capture/ScreenshotAnnotation.h"
#include "core/settings/AppLanguage.h"

#include <QWidget>

#include <optional>

namespace kestrum {

// The screenshot's description beside its picture: title and summary in the
// interface language, the scene block with its facts, the recognised text,
// the keywords, and date, source and category. The source is the prompt's
// as stored now (a rename reaches it), not the one the description was
// written with. Every text is plain text.
class ScreenshotInfoPanel : public QWidget {
    Q_OBJECT
public:
    ScreenshotInfoPanel(const std::optional<ScreenshotAnnotation>& annotation, const QString& sourceApp,
                        const std::optional<QString>& sourceIdentifier, AppLanguage language,
                        QWidget* parent = nullptr);

private:
    void addAnnotation(const ScreenshotAnnotation& annotation, const QString& sourceApp,
                       const std::optional<QString>& sourceIdentifier);
    QWidget* sceneBlock(const ScreenshotSceneInfo& scene);
    QWidget* recognizedTextBlock(const QString& text);
    QWidget* fact(const QString& symbol, const QString& titleKey, const QString& value, const QPixmap& icon);

    AppLanguage m_language;
};

} // namespace kestrum
