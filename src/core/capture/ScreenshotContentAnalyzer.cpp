/*
 * Sorts recognised text into one scene by asking the detectors in turn and stopping at the first
 * that qualifies, and separately boils text down to a short excerpt. Both entry points cap the
 * text first, so the work per screenshot stays bounded. The order of the checks in analyze is the
 * precedence between scenes; moving one changes how ambiguous screenshots are filed.
 */
#include "ScreenshotContentAnalyzer.h"

#include "CommentThreadDetector.h"
#include "MediaSceneDetector.h"
#include "SceneText.h"
#include "TextSceneDetectors.h"

namespace kestrum {

namespace {

// Cuts outside text to the analysed length without splitting a character.
QString capped(const QString& text)
{
    if (text.size() <= ScreenshotContentAnalyzer::kMaxAnalyzedLength)
        return text;
    qsizetype end = ScreenshotContentAnalyzer::kMaxAnalyzedLength;
    // If the last unit kept is the first half of a surrogate pair, it is dropped too: the cut then
    // falls at 16383 instead of 16384.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

ScreenshotContentAnalysis result(const ScreenshotSceneInfo& scene, std::optional<QString> category,
                                 std::optional<QString> title)
{
    return ScreenshotContentAnalysis{scene, std::move(category), std::move(title)};
}

// An unconfident title is withheld from the prompt but stays in the scene.
std::optional<QString> mediaTitle(const ScreenshotSceneInfo& media)
{
    return media.titleConfident.value_or(false) ? media.title : std::nullopt;
}

} // namespace

ScreenshotContentAnalysis ScreenshotContentAnalyzer::analyze(const QString& ocrText)
{
    const QString text = SceneText::trimWhitespaceAndNewlines(capped(ocrText));
    if (text.isEmpty())
        return result(ScreenshotSceneInfo{ScreenshotSceneKind::image, {}, {}, {}, {}, {}}, {}, {});

    // Each detector depends only on the text, so the second looks at chat,
    // media and comments reuse the first results.
    const auto chat = TextSceneDetectors::chatScene(text);
    // Only a chat with a title wins at once; one without waits until media and comments have been
    // ruled out.
    if (chat && chat->title)
        return result(*chat, std::nullopt, chat->title);

    const auto media = MediaSceneDetector::mediaScene(text);
    if (media && MediaSceneDetector::isExplicitMedia(text))
        return result(*media, QStringLiteral("video"), mediaTitle(*media));

    const auto comments = CommentThreadDetector::commentsScene(text);
    // Two or more counted comments outrank media that is not explicit. With a count of 1 or none,
    // media goes first and comments win only in its absence.
    if (comments && comments->count && *comments->count >= 2)
        return result(*comments, QStringLiteral("web"), std::nullopt);

    if (media)
        return result(*media, QStringLiteral("video"), mediaTitle(*media));
    if (comments)
        return result(*comments, QStringLiteral("web"), std::nullopt);
    if (chat)
        return result(*chat, std::nullopt, chat->title);

    if (const auto code = TextSceneDetectors::codeScene(text))
        return result(*code, QStringLiteral("code"), code->title);
    if (const auto document = TextSceneDetectors::documentScene(text))
        return result(*document, QStringLiteral("writing"), document->title);
    if (const auto web = TextSceneDetectors::webScene(text))
        return result(*web, QStringLiteral("web"), web->title);

    // Nothing matched: the first meaningful line serves as title, and with no category override
    // the prompt keeps its category.
    ScreenshotSceneInfo other;
    other.kind = ScreenshotSceneKind::other;
    other.title = SceneText::firstMeaningfulLine(text);
    return result(other, std::nullopt, other.title);
}

QString ScreenshotContentAnalyzer::cleanExcerpt(const QString& text, int limit)
{
    QStringList kept;
    for (const QString& line : SceneText::nonEmptyLines(capped(text))) {
        // A match drops the whole line, not just the matching part, so the result can be empty for
        // text that is not.
        if (SceneText::timePattern().hasMatch(line) || SceneText::addressPattern().hasMatch(line))
            continue;
        kept << line;
    }
    const QString joined = SceneText::trimWhitespaceAndNewlines(kept.join(QChar(u' ')));
    if (joined.isEmpty())
        return QString();
    return SceneText::trimmed(joined, limit).value_or(QString());
}

} // namespace kestrum
