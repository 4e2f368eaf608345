/*
 * Pins down which kind of scene the analyzer picks for recognised text, and which category and
 * title it then suggests. The inputs mix signs of several scenes, so most results show which one
 * wins. A messenger name comes first, then a player with a time pair, a thread of at least two
 * comments, any other player and a single comment. Chat words lose to a player but beat code, and
 * plain text ends as other. The last test covers cleanExcerpt, which shortens text for display.
 */
#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/capture/SceneText.h"

#include "ScenePrinters.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

using K = ScreenshotSceneKind;

// Decodes the literal as UTF-8, so test texts may hold characters outside ASCII.
ScreenshotContentAnalysis analyze(const char* text)
{
    return ScreenshotContentAnalyzer::analyze(QString::fromUtf8(text));
}

// Two comments, each a name, a date and a body on separate lines. This is the smallest thread that
// outranks a player without a time pair.
const char* const kCommentThread = "john_doe\n12/03/2023\nGreat video, thanks for sharing!\nAnna\n13/03/2023\nthanks";

} // namespace

TEST(SceneChoice, BlankTextIsAnImage)
{
    // Empty text and text of only white space give the same result: an image scene with its other
    // fields unset and no overrides.
    for (const char* text : {"", "  \n\t\n  "}) {
        const auto result = analyze(text);
        EXPECT_EQ(result.scene, (ScreenshotSceneInfo{K::image, {}, {}, {}, {}, {}})) << text;
        EXPECT_FALSE(result.categoryOverride.has_value());
        EXPECT_FALSE(result.titleOverride.has_value());
    }
}

TEST(SceneChoice, NamedMessengerWinsEverything)
{
    // A lone messenger name is enough. It becomes both the scene title and the title override,
    // while the category is left alone.
    const auto result = analyze("Telegram");
    EXPECT_EQ(result.scene.kind, K::chat);
    EXPECT_EQ(result.scene.title, QString("Telegram"));
    EXPECT_FALSE(result.categoryOverride.has_value());
    EXPECT_EQ(result.titleOverride, QString("Telegram"));

    // Ahead of an explicit player too.
    EXPECT_EQ(analyze("Discord stream\n1:23 / 45:07").scene.kind, K::chat);
    // A further letter breaks the word: no messenger, so the first line is the title.
    const auto other = analyze("Telegramm");
    EXPECT_EQ(other.scene.kind, K::other);
    EXPECT_EQ(other.titleOverride, QString("Telegramm"));
}

TEST(SceneChoice, ChatWordsAloneComeAfterCodeAndMediaButBeforeThem)
{
    EXPECT_EQ(analyze("You have a message").scene.kind, K::other);   // one chat word

    // Two different chat words make a chat where one does not. No messenger is named, so there is
    // no title to offer.
    const auto chat = analyze("New message\nreply");
    EXPECT_EQ(chat.scene, (ScreenshotSceneInfo{K::chat, {}, {}, {}, {}, {}}));
    EXPECT_FALSE(chat.categoryOverride.has_value());
    EXPECT_FALSE(chat.titleOverride.has_value());

    // Two chat words lose to a media player found earlier in the order.
    EXPECT_EQ(analyze("message reply\nseason episode").scene.kind, K::media);
    // ... and win over code, which comes later.
    EXPECT_EQ(analyze("message reply\nx { y };").scene.kind, K::chat);
}

TEST(SceneChoice, ExplicitPlayerBeatsACommentThread)
{
    // The added line has the form position / total, which marks a player as explicit. It turns the
    // same two-comment thread into media.
    const QString text = QString::fromUtf8(kCommentThread) + QStringLiteral("\n1:23 / 45:07");
    const auto result = ScreenshotContentAnalyzer::analyze(text);
    EXPECT_EQ(result.scene.kind, K::media);
    EXPECT_EQ(result.categoryOverride, QString("video"));
}

TEST(SceneChoice, ThreadOfTwoBeatsAPlayerThatIsNotExplicit)
{
    // The two added words suggest a player but give no time pair, so the thread of two keeps its
    // place.
    const QString text = QString::fromUtf8(kCommentThread) + QStringLiteral("\nyoutube\nwatch");
    const auto result = ScreenshotContentAnalyzer::analyze(text);
    EXPECT_EQ(result.scene.kind, K::comments);
    EXPECT_EQ(result.scene.count, 2);
    EXPECT_EQ(result.categoryOverride, QString("web"));
    EXPECT_FALSE(result.titleOverride.has_value());
}

TEST(SceneChoice, AnyPlayerBeatsASingleComment)
{
    // One name, date and body give a count of 1. That is still a comments scene as long as nothing
    // points to a player.
    const char* single = "Maria\n12/03/2023\nNice shot of the bay\nReply";
    EXPECT_EQ(analyze(single).scene.kind, K::comments);
    EXPECT_EQ(analyze(single).scene.count, 1);

    // Two media words without any time are enough to outrank one comment; the test above shows
    // that a thread of two withstands such a player.
    const QString withPlayer = QString::fromUtf8(single) + QStringLiteral("\nseason episode");
    const auto result = ScreenshotContentAnalyzer::analyze(withPlayer);
    EXPECT_EQ(result.scene.kind, K::media);
    EXPECT_EQ(result.categoryOverride, QString("video"));
}

TEST(SceneChoice, MediaTitleOverrideOnlyWhenTrusted)
{
    const auto trusted = analyze("Nature Documentary\n1:23 / 45:07");
    EXPECT_EQ(trusted.titleOverride, QString("Nature Documentary"));

    // The technical line still becomes the scene's title but is held back as an override, so
    // callers must not take one for the other.
    const auto technical = analyze("h264: main profile\n1:23 / 45:07");
    EXPECT_EQ(technical.scene.kind, K::media);
    EXPECT_EQ(technical.scene.title, QString("h264: main profile"));
    EXPECT_FALSE(technical.titleOverride.has_value());
}

TEST(SceneChoice, CodeDocumentWebOtherInThatOrder)
{
    // The document row also holds an address, so document has to be tried before web. A text that
    // is only an address makes a web scene without a title, since the address does not serve as
    // one.
    const struct {
        const char* text;
        K kind;
        std::optional<QString> category;
        std::optional<QString> title;
    } cases[] = {
        {"int main() {\nreturn 0; }", K::code, QString("code"), QString("int main() {")},
        {"Contract draft\nsee page 3 of example.com", K::document, QString("writing"), QString("Contract draft")},
        {"Example Domain\nexample.com", K::web, QString("web"), QString("Example Domain")},
        {"example.com", K::web, QString("web"), std::nullopt},
        {"Shopping list\nmilk and bread", K::other, std::nullopt, QString("Shopping list")},
        // Two short stamps and nothing else: no player, no meaningful line.
        {"12:30\n12:45", K::other, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = analyze(c.text);
        EXPECT_EQ(result.scene.kind, c.kind) << c.text;
        EXPECT_EQ(result.categoryOverride, c.category) << c.text;
        EXPECT_EQ(result.titleOverride, c.title) << c.text;
        // In these rows the scene title and the override agree, including where both are absent.
        EXPECT_EQ(result.scene.title, c.title) << c.text;
    }
}

TEST(SceneChoice, OtherKeepsTheWholeFirstLine)
{
    // The line is 34 + 120 = 154 characters long and must come back uncut. The blank line before
    // it is skipped when the first line is chosen.
    const QString line = QStringLiteral("A fairly long line of plain words ") + QString(120, QChar(u'z'));
    const auto result = ScreenshotContentAnalyzer::analyze(QStringLiteral("  \n") + line + QStringLiteral("\n"));
    EXPECT_EQ(result.scene.kind, K::other);
    EXPECT_EQ(result.scene.title, line);
    EXPECT_EQ(result.titleOverride, line);
}

TEST(SceneChoice, PathologicalScreenTextEndsWithoutAMatch)
{
    // A long hyphenated run in front of a real address: the address search
    // runs out of time, so no web scene, and the analysis still ends.
    QString run;
    // Builds 14,000 letters without a break, giving the address pattern very many places to start
    // and back out of.
    for (int i = 0; i < 7000; ++i)
        run += QStringLiteral("ab");
    const QString text = run + QStringLiteral("- example.com");
    const auto result = ScreenshotContentAnalyzer::analyze(text);
    EXPECT_NE(result.scene.kind, K::web);
    // Runs the pattern directly on the same text. The absent result shows that the search itself
    // gave up, which is why the analysis above found no web scene.
    EXPECT_FALSE(SceneText::addressPattern().tryMatches(text).has_value());
}

TEST(SceneChoice, TextBeyondTheAnalysedLengthIsIgnored)
{
    // With "notes" and its line break in front, the name starts at kMaxAnalyzedLength + 6, past
    // the limit whatever the constant is. If it were read, the messenger would win and the kind
    // would be chat.
    const QString filler = QString(ScreenshotContentAnalyzer::kMaxAnalyzedLength, QChar(u' '));
    // The messenger name stands only after the cut.
    const auto result = ScreenshotContentAnalyzer::analyze(QStringLiteral("notes\n") + filler + QStringLiteral("Telegram"));
    EXPECT_EQ(result.scene.kind, K::other);
    EXPECT_EQ(result.titleOverride, QString("notes"));
}

TEST(CleanExcerpt, DropsStampsAndAddressesAndCuts)
{
    // Lines are trimmed and joined with one space. A line with a stamp or an address goes as a
    // whole, so "start" disappears along with 12:30.
    EXPECT_EQ(ScreenshotContentAnalyzer::cleanExcerpt("  Hello  \n\n12:30 start\nexample.com\n world ", 190),
              QString("Hello world"));
    EXPECT_EQ(ScreenshotContentAnalyzer::cleanExcerpt("12:30\nwww.example.com\n1:00 / 2:00", 190), QString());
    // The text has 16 characters against a limit of 12. The result ends after the whole word
    // "beta" and gains an ellipsis, 11 characters in all.
    EXPECT_EQ(ScreenshotContentAnalyzer::cleanExcerpt("alpha beta gamma", 12), QString("alpha beta") + QChar(0x2026));
    // Exactly 10 characters at a limit of 10: the limit is inclusive, so nothing is cut and no
    // ellipsis is added.
    EXPECT_EQ(ScreenshotContentAnalyzer::cleanExcerpt("alpha beta", 10), QString("alpha beta"));
}
