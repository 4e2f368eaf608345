#pragma once

#include "ScreenshotAnnotation.h"
#include "ScreenshotSceneInfo.h"
#include "ScreenshotSceneKind.h"
#include "core/settings/AppLanguage.h"
#include "core/store/PromptItem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kestrum {

// Writes the description of a screenshot prompt: title and summary in the
// language of its recognised text (else the interface language), the summary
// chosen by the scene the content analysis found. Every annotation made here
// carries the current generation. Table texts are filled in one pass, so
// screen text is never read as a placeholder.
//
// The language detector and the tag names of a stored prompt come from the
// tag engine; they are injected so the service stays free of it. Stateless
// apart from them: makeAnnotation and resolveTitle may run on any thread,
// generateAnnotation and rebuild change a record and belong to its owner.
class ScreenshotAnnotationService {
public:
    // One of the six interface codes when the text's language is known.
    using LanguageDetector = std::function<QString(const QString& text)>;
    // The prompt's tag names as shown.
    using TagNames = std::function<QStringList(const PromptItem& prompt)>;

    ScreenshotAnnotationService(LanguageDetector detectLanguage, TagNames tagNames);

    // A present override unchanged; otherwise the comments or media title in
    // the text's language, nothing for other scenes.
    std::optional<QString> resolveTitle(const std::optional<QString>& override, ScreenshotSceneKind sceneKind,
                                        const QString& ocrText) const;

    // The annotation of a new screenshot. `ocrText` is empty when nothing was
    // read; `personCount` is absent without an image analysis.
    ScreenshotAnnotation makeAnnotation(const QString& title, const QString& category, const QStringList& keywords,
                                        const QString& sourceApp, const QDateTime& createdAt, const QString& ocrText,
                                        const ScreenshotSceneInfo& scene, std::optional<int> personCount) const;

    // An annotation for a screenshot prompt that has none. May set the
    // prompt's category (scene override) and title; storing it is the caller's.
    ScreenshotAnnotation generateAnnotation(PromptItem& prompt) const;
    // A fresh annotation in place of one of an older generation: keeps its
    // keywords, source application and date, drops its translations and
    // person count. May change the prompt as generateAnnotation does.
    ScreenshotAnnotation rebuild(const ScreenshotAnnotation& older, PromptItem& item) const;

    // The interface language of the "appLanguage" user default, English when
    // it names none.
    static AppLanguage currentUILanguage();
    // The Russian noun for a number of comments ("комментарий", "комментария",
    // "комментариев").
    static QString russianCommentNoun(qint64 count);

private:
    struct Language {
        QString sourceCode;
        AppLanguage summaryLanguage;
    };
    Language languageOf(const QString& ocrText) const;
    QString buildSummary(const QString& ocrText, const QString& category,
                         const std::optional<ScreenshotSceneInfo>& scene, AppLanguage language) const;
    static QString fallbackExcerpt(const QString& ocrText, const QString& category, AppLanguage language);
    static QString textlessSummary(std::optional<ScreenshotSceneKind> kind, const QString& category,
                                   AppLanguage language);
    // Shared by generateAnnotation and rebuild: the scene, the category and
    // title updates, the summary.
    ScreenshotAnnotation regenerate(PromptItem& prompt, const std::optional<QString>& olderTitle) const;

    LanguageDetector m_detectLanguage;
    TagNames m_tagNames;
};

} // namespace kestrum
