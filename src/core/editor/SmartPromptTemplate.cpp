/*
 * Builds a Markdown prompt template from a screenshot's recognized text and annotation. gate
 * decides from the text and its language whether a template can be offered, and help words that
 * decision for the interface. text asks gate again and then puts together task, optional context,
 * shortened content and requirements; appended adds the result to a draft. There is no state
 * between calls, so text can be called without asking gate first.
 */
#include "SmartPromptTemplate.h"

#include "core/l10n/L10n.h"
#include "core/l10n/L10nPlaceholders.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/Graphemes.h"
#include "platform/LanguageRecognizer.h"

#include <QTextBoundaryFinder>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kestrum {

namespace {

QString trimmedText(const std::optional<QString>& text)
{
    return text.value_or(QString()).trimmed();
}

// A missing annotation, a missing scene and the image and other kinds share the generic task.
QString taskKey(const std::optional<ScreenshotAnnotation>& annotation)
{
    if (!annotation || !annotation->scene)
        return QStringLiteral("genTaskGeneric");
    switch (annotation->scene->kind) {
    case ScreenshotSceneKind::media: return QStringLiteral("genTaskMedia");
    case ScreenshotSceneKind::web: return QStringLiteral("genTaskWeb");
    case ScreenshotSceneKind::chat: return QStringLiteral("genTaskChat");
    case ScreenshotSceneKind::comments: return QStringLiteral("genTaskComments");
    case ScreenshotSceneKind::code: return QStringLiteral("genTaskCode");
    case ScreenshotSceneKind::document: return QStringLiteral("genTaskDocument");
    case ScreenshotSceneKind::image:
    case ScreenshotSceneKind::other: break;
    }
    return QStringLiteral("genTaskGeneric");
}

// The cut up to and including position `end` (a UTF-16 offset), trimmed.
QString upTo(const QString& cut, qsizetype end)
{
    return cut.left(end).trimmed();
}

} // namespace

SmartPromptTemplate::Gate SmartPromptTemplate::gate(const std::optional<QString>& ocrText,
                                                    const LanguageRecognizer& recognizer)
{
    const QString text = trimmedText(ocrText);
    if (text.isEmpty())
        return {GateKind::noText, {}};
    // Only the start of the text is used to name the language. When none can be named the gate
    // stays open; it closes only for a language that was recognized and is not in the supported
    // list, and then carries its code for help.
    const std::optional<QString> code = recognizer.dominantLanguage(Graphemes::left(text, detectionSample));
    if (!code || AILanguageSupportService::allLanguages().contains(*code))
        return {GateKind::available, {}};
    return {GateKind::unsupportedLanguage, *code};
}

QString SmartPromptTemplate::languageName(const QString& code, AppLanguage language)
{
    icu::UnicodeString name;
    icu::Locale(code.toUtf8().constData()).getDisplayLanguage(icu::Locale(rawValue(language).toUtf8().constData()),
                                                             name);
    // The ICU buffer need not end in a null character, so the length is passed along. Without a
    // name the bare code is shown, so the message never has a gap.
    const QString result = QString::fromUtf16(reinterpret_cast<const char16_t*>(name.getBuffer()), name.length());
    return result.isEmpty() ? code : result;
}

QString SmartPromptTemplate::help(const Gate& gate, AppLanguage language)
{
    switch (gate.kind) {
    case GateKind::available: return L10n::text(QStringLiteral("generatePromptHint"), language);
    case GateKind::noText: return L10n::text(QStringLiteral("genUnavailableNoText"), language);
    case GateKind::unsupportedLanguage:
        return L10nPlaceholders::formatArguments(L10n::text(QStringLiteral("genUnavailableLanguage"), language),
                                                 {languageName(gate.languageCode, language)});
    }
    return {};
}

// Returns text within the limit whole. Longer text is cut at the limit, counted in user-perceived
// characters, and then shortened to its last sentence end, else its last line break, else left at
// the cut. With a limit of 12, "One. Two three four" is cut to "One. Two thr" and returned as
// "One.".
QString SmartPromptTemplate::cleanedExcerpt(const QString& text, qsizetype limit, bool codeScene)
{
    const QString trimmed = text.trimmed();
    if (Graphemes::count(trimmed) <= limit)
        return trimmed;
    const QString cut = Graphemes::left(trimmed, limit);
    // The text was trimmed before the cut, so it cannot begin with a line break and dropping the
    // last, possibly broken line leaves something over.
    const auto lastNewline = [&]() -> QString {
        const qsizetype at = cut.lastIndexOf(u'\n');
        return at < 0 ? cut : upTo(cut, at + 1);
    };
    // Full stops and semicolons are part of code, so they are no place to end it; whole lines are
    // kept instead.
    if (codeScene)
        return lastNewline();
    // Walk the characters backwards: a sentence end that is a character of
    // its own (a full stop with a combining mark is not) ends the excerpt.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, cut);
    finder.toEnd();
    qsizetype end = cut.size();
    // Each round looks at the character between start and end, then moves end back to start. As
    // the search runs from the back, the first hit is the last sentence end and keeps the most
    // text.
    while (finder.toPreviousBoundary() >= 0) {
        const qsizetype start = finder.position();
        const QStringView character = QStringView(cut).mid(start, end - start);
        if (character.size() == 1) {
            const char16_t c = character[0].unicode();
            if (c == u'.' || c == u'!' || c == u'?' || c == u';' || c == u'\u2026')
                return upTo(cut, end);
        }
        end = start;
        if (start == 0)
            break;
    }
    return lastNewline();
}

QString SmartPromptTemplate::text(const std::optional<QString>& ocrText,
                                  const std::optional<ScreenshotAnnotation>& annotation, AppLanguage language,
                                  const LanguageRecognizer& recognizer)
{
    // An empty result means that no template can be made for this text.
    if (gate(ocrText, recognizer).kind != GateKind::available)
        return {};
    const auto t = [language](const char* key) { return L10n::text(QString::fromLatin1(key), language); };
    const QString heading = QStringLiteral("## ");
    QStringList lines;
    lines << heading + t("genTaskLabel") << L10n::text(taskKey(annotation), language);
    if (annotation) {
        // The summary is preferred and the title stands in for it; with neither, the context
        // section is left out together with its heading.
        QString context = annotation->text(annotation->summaries, language);
        if (context.isEmpty())
            context = annotation->text(annotation->titles, language);
        if (!context.isEmpty())
            lines << QString() << heading + t("genContextLabel") << context;
    }
    const bool code = annotation && annotation->scene && annotation->scene->kind == ScreenshotSceneKind::code;
    // The empty strings become blank lines between the sections once the list is joined.
    lines << QString() << heading + t("genContentLabel") << cleanedExcerpt(trimmedText(ocrText), excerptLimit, code)
          << QString();
    lines << heading + t("genRequirementsLabel") << QStringLiteral("- ") + t("genReqLanguage")
          << QStringLiteral("- ") + t("genReqNoFacts") << QStringLiteral("- ") + t("genReqConcise");
    return lines.join(u'\n');
}

QString SmartPromptTemplate::appended(const QString& draft, const QString& templateText)
{
    // A draft of blanks only is replaced. Any other is kept exactly as typed, with a blank line
    // before the template's first heading.
    if (draft.trimmed().isEmpty())
        return templateText;
    return draft + QStringLiteral("\n\n") + templateText;
}

} // namespace kestrum
