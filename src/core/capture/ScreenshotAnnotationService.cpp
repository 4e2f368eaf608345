/*
 * Turns a screenshot's text and scene into an annotation whose title and summary sit under one
 * source language code. New screenshots enter through makeAnnotation with a scene the caller
 * already has, while stored prompts pass through regenerate, which runs the content analysis
 * itself and may change the prompt. Both paths settle the language first, then choose a summary:
 * buildSummary when there is text, textlessSummary when there is none. Sentences come from the
 * localisation table, and cleaned screen text stands in where the scene offers too few facts.
 */
#include "ScreenshotAnnotationService.h"

#include "ScreenshotContentAnalyzer.h"
#include "core/l10n/L10n.h"
#include "core/l10n/L10nPlaceholders.h"

namespace kestrum {

namespace {

// Bounds only an excerpt of the screen text used as a summary; sentences from the table are not
// cut to it.
constexpr int kExcerptLimit = 190;

// The order of the arguments matters: the table text refers to them by position, so a caller and
// its key must agree on it.
QString filled(const QString& key, AppLanguage language, const QStringList& arguments = {})
{
    return L10nPlaceholders::formatArguments(L10n::text(key, language), arguments);
}

// An empty string counts as absent here, so buildSummary picks a sentence without that fact
// instead of one with a gap.
bool hasText(const std::optional<QString>& value)
{
    return value.has_value() && !value->isEmpty();
}

} // namespace

// Either function may be empty. Both are tested before each call, and a missing one yields an
// empty code or an empty keyword list.
ScreenshotAnnotationService::ScreenshotAnnotationService(LanguageDetector detectLanguage, TagNames tagNames)
    : m_detectLanguage(std::move(detectLanguage))
    , m_tagNames(std::move(tagNames))
{
}

AppLanguage ScreenshotAnnotationService::currentUILanguage()
{
    return currentAppLanguage();
}

QString ScreenshotAnnotationService::russianCommentNoun(qint64 count)
{
    const qint64 n = count < 0 ? -count : count;
    const qint64 lastTwo = n % 100;
    // The teens must be tested before the last digit. For 112, lastTwo is 12 and the plural is
    // returned here; without this test its last digit 2 would give the form that is right for 22.
    if (lastTwo >= 11 && lastTwo <= 14)
        return QStringLiteral("комментариев");
    const qint64 last = n % 10;
    if (last == 1)
        return QStringLiteral("комментарий");
    if (last >= 2 && last <= 4)
        return QStringLiteral("комментария");
    return QStringLiteral("комментариев");
}

ScreenshotAnnotationService::Language ScreenshotAnnotationService::languageOf(const QString& ocrText) const
{
    // With no text to detect from, the interface language serves both as the key and as the
    // language of the summary.
    if (ocrText.isEmpty()) {
        const AppLanguage ui = currentUILanguage();
        return {rawValue(ui), ui};
    }
    // The detector's code is kept as it came, even when it maps to no AppLanguage. Only the
    // language of the summary falls back to the interface language then, so the two halves of the
    // result can differ.
    const QString code = m_detectLanguage ? m_detectLanguage(ocrText) : QString();
    const std::optional<AppLanguage> language = appLanguageFromRaw(code);
    return {code, language.value_or(currentUILanguage())};
}

std::optional<QString> ScreenshotAnnotationService::resolveTitle(const std::optional<QString>& override,
                                                                 ScreenshotSceneKind sceneKind,
                                                                 const QString& ocrText) const
{
    // Only presence is tested, so an override holding an empty string is returned too.
    if (override)
        return override;
    // The analysis gives no title override for comments or for media without a confident title,
    // and those get a title from the table below. For other kinds the empty result lets regenerate
    // go on to the older title and then the prompt's own.
    if (sceneKind != ScreenshotSceneKind::comments && sceneKind != ScreenshotSceneKind::media)
        return std::nullopt;
    const QString code = m_detectLanguage ? m_detectLanguage(ocrText) : QString();
    const AppLanguage language = appLanguageFromRaw(code).value_or(currentUILanguage());
    return L10n::text(sceneKind == ScreenshotSceneKind::comments ? QStringLiteral("annTitleComments")
                                                                 : QStringLiteral("annTitleMedia"),
                      language);
}

QString ScreenshotAnnotationService::fallbackExcerpt(const QString& ocrText, const QString& category,
                                                     AppLanguage language)
{
    // The excerpt can be empty although the text is not, for instance when each line holds a time
    // stamp or an address. A general sentence then keeps the summary from being blank.
    const QString excerpt = ScreenshotContentAnalyzer::cleanExcerpt(ocrText, kExcerptLimit);
    if (!excerpt.isEmpty())
        return excerpt;
    return L10n::text(category == QLatin1String("image_video") ? QStringLiteral("screenshotSummaryImage")
                                                                : QStringLiteral("screenshotSummaryFallback"),
                      language);
}

QString ScreenshotAnnotationService::textlessSummary(std::optional<ScreenshotSceneKind> kind,
                                                     const QString& category, AppLanguage language)
{
    // Either sign is enough: a prompt filed under image_video gets the image sentence even if its
    // scene is of another kind.
    const bool image = kind == ScreenshotSceneKind::image || category == QLatin1String("image_video");
    return L10n::text(image ? QStringLiteral("screenshotSummaryImage") : QStringLiteral("screenshotSummaryFallback"),
                      language);
}

QString ScreenshotAnnotationService::buildSummary(const QString& ocrText, const QString& category,
                                                  const std::optional<ScreenshotSceneInfo>& scene,
                                                  AppLanguage language) const
{
    if (!scene)
        return fallbackExcerpt(ocrText, category, language);
    const bool title = hasText(scene->title);
    const bool detail = hasText(scene->detail);
    const QString titleText = scene->title.value_or(QString());
    const QString detailText = scene->detail.value_or(QString());

    // Each kind picks the sentence that needs just the facts at hand, so no placeholder is filled
    // with an empty string.
    switch (scene->kind) {
    case ScreenshotSceneKind::other:
        return fallbackExcerpt(ocrText, category, language);
    case ScreenshotSceneKind::image:
        return L10n::text(QStringLiteral("screenshotSummaryImage"), language);
    case ScreenshotSceneKind::media: {
        // A title the detector did not mark as confident, or left unmarked, is not named. With
        // such a title and a detail, the summary uses the detail alone.
        const bool trusted = title && scene->titleConfident.value_or(false);
        if (trusted && detail)
            return filled(QStringLiteral("annSummaryMediaPos"), language, {titleText, detailText});
        if (trusted)
            return filled(QStringLiteral("annSummaryMedia"), language, {titleText});
        if (detail)
            return filled(QStringLiteral("annSummaryMediaPlain"), language, {detailText});
        return L10n::text(QStringLiteral("annSummaryMediaOnly"), language);
    }
    case ScreenshotSceneKind::web:
        // A title without a detail is not enough for a web sentence; that case ends in the
        // excerpt.
        if (title && detail)
            return filled(QStringLiteral("annSummaryWeb"), language, {titleText, detailText});
        if (detail)
            return filled(QStringLiteral("annSummaryWebPlain"), language, {detailText});
        return fallbackExcerpt(ocrText, category, language);
    case ScreenshotSceneKind::chat:
        return title ? filled(QStringLiteral("annSummaryChat"), language, {titleText})
                     : L10n::text(QStringLiteral("annSummaryChatPlain"), language);
    case ScreenshotSceneKind::comments: {
        // A missing, zero or negative count gives the sentence without a number.
        const qint64 count = scene->count.value_or(0);
        if (count < 1)
            return L10n::text(QStringLiteral("annSummaryCommentsPlain"), language);
        QStringList arguments{QString::number(count)};
        // Russian needs the noun to agree with the number, so its text takes a second argument: a
        // count of 22 passes "22" and "комментария". Other languages receive the number alone.
        if (language == AppLanguage::ru)
            arguments << russianCommentNoun(count);
        return filled(QStringLiteral("annSummaryComments"), language, arguments);
    }
    case ScreenshotSceneKind::code:
        return title ? filled(QStringLiteral("annSummaryCode"), language, {titleText})
                     : L10n::text(QStringLiteral("annSummaryCodePlain"), language);
    case ScreenshotSceneKind::document:
        return title ? filled(QStringLiteral("annSummaryDocument"), language, {titleText})
                     : L10n::text(QStringLiteral("annSummaryDocumentPlain"), language);
    }
    // Reached only if kind holds a value outside the cases above.
    return fallbackExcerpt(ocrText, category, language);
}

ScreenshotAnnotation ScreenshotAnnotationService::makeAnnotation(const QString& title, const QString& category,
                                                                 const QStringList& keywords,
                                                                 const QString& sourceApp,
                                                                 const QDateTime& createdAt, const QString& ocrText,
                                                                 const ScreenshotSceneInfo& scene,
                                                                 std::optional<int> personCount) const
{
    const Language language = languageOf(ocrText);
    QString summary;
    if (!ocrText.isEmpty()) {
        summary = buildSummary(ocrText, category, scene, language.summaryLanguage);
        const bool visual = scene.kind == ScreenshotSceneKind::media || scene.kind == ScreenshotSceneKind::image;
        // The sentence about a person is added only to media and image scenes with text and a
        // count of at least 1. The count itself is stored further down whatever the scene.
        if (personCount && *personCount >= 1 && visual)
            summary += QLatin1Char(' ') + L10n::text(QStringLiteral("annSummaryPerson"), language.summaryLanguage);
    } else {
        summary = textlessSummary(scene.kind, category, language.summaryLanguage);
    }

    ScreenshotAnnotation annotation;
    annotation.titles.insert(language.sourceCode, title);
    annotation.summaries.insert(language.sourceCode, summary);
    annotation.sourceLanguage = language.sourceCode;
    annotation.categoryKey = category;
    annotation.keywords = keywords;
    annotation.sourceApp = sourceApp;
    annotation.createdAt = createdAt;
    // The field stays unset when nothing was read, so absent text is not stored as an empty
    // string.
    if (!ocrText.isEmpty())
        annotation.ocrText = ocrText;
    annotation.generation = ScreenshotAnnotation::kCurrentGeneration;
    annotation.scene = scene;
    // A count of 0 is stored as well, which keeps "analysed, nobody found" apart from "not
    // analysed".
    if (personCount)
        annotation.personCount = *personCount;
    return annotation;
}

ScreenshotAnnotation ScreenshotAnnotationService::regenerate(PromptItem& prompt,
                                                             const std::optional<QString>& olderTitle) const
{
    const QString ocrText = prompt.ocrText.value_or(QString());
    const ScreenshotContentAnalysis analysis = ScreenshotContentAnalyzer::analyze(ocrText);
    // Must come before the summary and the annotation are built, since both read the category from
    // the prompt.
    if (analysis.categoryOverride)
        prompt.category = *analysis.categoryOverride;

    // Titles are tried in order: the analysis or scene title, the title of the older annotation,
    // then the one the prompt already has. The outcome is written to the prompt first, so prompt
    // and annotation end up with the same title.
    std::optional<QString> title = resolveTitle(analysis.titleOverride, analysis.scene.kind, ocrText);
    if (!title)
        title = olderTitle;
    const QString resolved = title.value_or(prompt.title);
    if (resolved != prompt.title)
        prompt.title = resolved;

    Language language{};
    QString summary;
    if (!ocrText.isEmpty()) {
        language = languageOf(ocrText);
        summary = buildSummary(ocrText, prompt.category, analysis.scene, language.summaryLanguage);
    } else {
        language = languageOf(QString());
        summary = textlessSummary(analysis.scene.kind, prompt.category, language.summaryLanguage);
    }

    // Keywords, source application and date are left unset here; generateAnnotation takes them
    // from the prompt and rebuild from the older annotation.
    ScreenshotAnnotation annotation;
    annotation.titles.insert(language.sourceCode, prompt.title);
    annotation.summaries.insert(language.sourceCode, summary);
    annotation.sourceLanguage = language.sourceCode;
    annotation.categoryKey = prompt.category;
    annotation.ocrText = prompt.ocrText;
    annotation.generation = ScreenshotAnnotation::kCurrentGeneration;
    annotation.scene = analysis.scene;
    return annotation;
}

ScreenshotAnnotation ScreenshotAnnotationService::generateAnnotation(PromptItem& prompt) const
{
    ScreenshotAnnotation annotation = regenerate(prompt, std::nullopt);
    // The tag names are asked for after regenerate, so the function sees the prompt with its new
    // category and title.
    annotation.keywords = m_tagNames ? m_tagNames(prompt) : QStringList();
    annotation.sourceApp = prompt.sourceApp;
    annotation.createdAt = prompt.createdAt;
    return annotation;
}

ScreenshotAnnotation ScreenshotAnnotationService::rebuild(const ScreenshotAnnotation& older, PromptItem& item) const
{
    // The older source title is only a fallback: a title found by the new analysis replaces it.
    ScreenshotAnnotation annotation = regenerate(item, older.sourceTitle());
    annotation.keywords = older.keywords;
    annotation.sourceApp = older.sourceApp;
    annotation.createdAt = older.createdAt;
    return annotation;
}

} // namespace kestrum
