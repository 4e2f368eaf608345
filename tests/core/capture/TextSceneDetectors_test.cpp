/*
 * Feeds short texts to the static chat, code, document and web detectors and checks which of them
 * they recognise. Each detector answers with an optional scene: an empty one means the text is not
 * of that kind, a filled one carries the kind and, where the text offers them, a title and a
 * detail. The tests share no state, so they can run in any order. Most pairs of inputs sit on
 * either side of a rule, such as a word boundary or a minimum number of marks.
 */
#include "core/capture/TextSceneDetectors.h"

#include "ScenePrinters.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(ChatScene, NamedMessengerOrTwoChatWords)
{
    const auto named = TextSceneDetectors::chatScene("Open Telegram now");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->kind, ScreenshotSceneKind::chat);
    EXPECT_EQ(named->title, QString("Telegram"));

    // The text of the match keeps its case.
    EXPECT_EQ(TextSceneDetectors::chatScene("asked CHATGPT")->title, QString("CHATGPT"));
    // The trailing s breaks the word boundary, so a messenger's name counts only as a whole word.
    EXPECT_FALSE(TextSceneDetectors::chatScene("Telegrams").has_value());
    EXPECT_FALSE(TextSceneDetectors::chatScene("one message only").has_value());

    // Two chat words make a chat without any messenger being named, so there is nothing to use as
    // a title.
    const auto words = TextSceneDetectors::chatScene(QString::fromUtf8("Новое сообщение\nОтветить"));
    ASSERT_TRUE(words.has_value());
    EXPECT_FALSE(words->title.has_value());
    EXPECT_EQ(*words, (ScreenshotSceneInfo{ScreenshotSceneKind::chat, {}, {}, {}, {}, {}}));
}

TEST(CodeScene, SymbolsAndWords)
{
    const struct {
        const char* text;
        bool code;
    } cases[] = {
        {"let x = 1;", false},                    // one symbol, one word
        {"x { y };", true},                       // three symbols
        {"{ a }", false},                         // two symbols, no word
        {"if (a) { b }\nreturn x", false},        // two symbols, no word
        {"struct A { }", true},                   // two symbols and a word
        {"import os\ndef main()", true},          // two words
        {"classic structure", false},             // words need boundaries
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSceneDetectors::codeScene(c.text).has_value(), c.code) << c.text;
}

TEST(CodeScene, TitleIsTheFirstMeaningfulLineCutTo60)
{
    // The line has 75 characters, and a plain cut at 60 would leave "func " and 55 of the x. The
    // cut goes back to the last space instead, which leaves "func" and the ellipsis. The line "{}"
    // before it holds no words and is passed over.
    const QString longLine = QStringLiteral("func ") + QString(70, QChar(u'x'));
    const auto scene = TextSceneDetectors::codeScene(QStringLiteral("{}\n") + longLine + QStringLiteral("\nvar y;"));
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->kind, ScreenshotSceneKind::code);
    EXPECT_EQ(scene->title, QString("func") + QChar(0x2026));
}

TEST(DocumentScene, MarksAndPages)
{
    const struct {
        const char* text;
        bool document;
    } cases[] = {
        {"see page 12", true},            // a page number is a mark
        {"page", false},                  // once, alone: not enough
        {"page and pages", true},         // two page words
        {"Annual report.pdf", true},
        {"Отчёт за май", true},
        {"Страница 3", true},
        {"Seite\n14", true},              // \s spans the line break
        {"undocumented", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSceneDetectors::documentScene(QString::fromUtf8(c.text)).has_value(), c.document) << c.text;

    const auto scene = TextSceneDetectors::documentScene("Quarterly results\npage 2");
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->title, QString("Quarterly results"));
}

TEST(WebScene, SiteAndTitle)
{
    const auto scene = TextSceneDetectors::webScene(
        "https://www.example.com/path\nExample Domain\nThis domain is for use in examples");
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->kind, ScreenshotSceneKind::web);
    // With a scheme only the scheme goes: the www part stays.
    EXPECT_EQ(scene->detail, QString("www.example.com"));
    EXPECT_EQ(scene->title, QString("Example Domain"));

    EXPECT_EQ(TextSceneDetectors::webScene("www.example.org")->detail, QString("example.org"));
}

TEST(WebScene, AHostAfterAWordGivesNoTitleFromThatLine)
{
    // The only line names the site itself, so no line is left to serve as the title.
    const auto scene = TextSceneDetectors::webScene("Visit news.example.net");
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->detail, QString("news.example.net"));
    EXPECT_FALSE(scene->title.has_value());
}

TEST(WebScene, AnAbbreviationIsAnAddress)
{
    const auto scene = TextSceneDetectors::webScene("e.g");
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->detail, QString("e.g"));
    EXPECT_FALSE(scene->title.has_value());
}

TEST(WebScene, SkipsLinesNamingTheSiteOrHttp)
{
    // The second line is skipped although its case differs from the site's, and the third because
    // it contains "http"; "Welcome" is the first line left.
    const auto scene = TextSceneDetectors::webScene("example.com\nEXAMPLE.COM home\nhttp stuff\nWelcome");
    ASSERT_TRUE(scene.has_value());
    EXPECT_EQ(scene->title, QString("Welcome"));
    EXPECT_FALSE(TextSceneDetectors::webScene("no address here").has_value());
}
