#include "core/capture/SceneText.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

const QString ellipsis = QString(QChar(0x2026));

} // namespace

TEST(SceneText, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(SceneText::graphemeCount(""), 0);
    EXPECT_EQ(SceneText::graphemeCount(QString::fromUtf8("e\u0301a")), 2);   // e + combining acute
    EXPECT_EQ(SceneText::graphemeCount(QString::fromUtf8("👍🏽x")), 2);       // emoji with skin tone
    EXPECT_EQ(SceneText::graphemePrefix(QString::fromUtf8("👍🏽xyz"), 2), QString::fromUtf8("👍🏽x"));
}

TEST(SceneText, TrimsOnlyTheCharacterSetsAsked)
{
    const QString text = QString::fromUtf8("\t\u00a0 hi \u2003\n");
    EXPECT_EQ(SceneText::trimWhitespace(text), QString::fromUtf8("hi \u2003\n"));
    EXPECT_EQ(SceneText::trimWhitespaceAndNewlines(text), QString("hi"));
    EXPECT_EQ(SceneText::trimWhitespaceAndNewlines(QString::fromUtf8("\u2028x\u0085")), QString("x"));
}

TEST(SceneText, SplitsAtEveryNewlineCharacter)
{
    EXPECT_EQ(SceneText::splitLines("a\r\nb"), QStringList({"a", "", "b"}));
    EXPECT_EQ(SceneText::splitLines(QString::fromUtf8("a\u2029b\u000bc")), QStringList({"a", "b", "c"}));
    EXPECT_EQ(SceneText::nonEmptyLines("  a \r\n\n \t\nb"), QStringList({"a", "b"}));
}

TEST(SceneText, MeaningfulLines)
{
    const QString text = QString::fromUtf8(
        "  Hello world  \n"
        "x\n"                       // too short
        "12:30 start\n"             // time stamp
        "see e.g this\n"            // abbreviation matches the address pattern
        "visit example.com\n"       // host name
        "---- !!!\n"                // neither letter nor digit
        "42\n"                      // digits are enough
        "Привет\n"
        "ü1\n");
    EXPECT_EQ(SceneText::meaningfulLines(text),
              QStringList({"Hello world", "42", QString::fromUtf8("Привет"), QString::fromUtf8("ü1")}));
    EXPECT_EQ(SceneText::firstMeaningfulLine(text), QString("Hello world"));
    EXPECT_FALSE(SceneText::firstMeaningfulLine("12:30\n\n--").has_value());
    // Accented letters outside the letter class alone do not make a line meaningful.
    EXPECT_TRUE(SceneText::meaningfulLines(QString::fromUtf8("éé")).isEmpty());
}

TEST(SceneText, TrimmedCutsAtTheLastSpaceAndAddsAnEllipsis)
{
    // 100 characters whose last space within the first 90 is the 81st character.
    const QString withSpace = QString(80, QChar(u'a')) + QChar(u' ') + QString(19, QChar(u'b'));
    ASSERT_EQ(withSpace.size(), 100);
    EXPECT_EQ(SceneText::trimmed(withSpace, 90), QString(80, QChar(u'a')) + ellipsis);

    const QString noSpace(100, QChar(u'c'));
    EXPECT_EQ(SceneText::trimmed(noSpace, 90), QString(90, QChar(u'c')) + ellipsis);

    const QString exact(90, QChar(u'd'));
    EXPECT_EQ(SceneText::trimmed(exact, 90), exact);

    const QString leadingSpaceOnly = QChar(u' ') + QString(99, QChar(u'e'));
    EXPECT_EQ(SceneText::trimmed(leadingSpaceOnly, 90), ellipsis);

    EXPECT_FALSE(SceneText::trimmed(std::nullopt, 10).has_value());
    EXPECT_FALSE(SceneText::trimmed(QString(), 10).has_value());
    // Counted in characters: five emoji with skin tones fit a limit of five.
    const QString emoji = QString::fromUtf8("👍🏽👍🏽👍🏽👍🏽👍🏽");
    EXPECT_EQ(SceneText::trimmed(emoji, 5), emoji);
}

TEST(SceneText, ContainsDecimalDigitAcrossScripts)
{
    EXPECT_TRUE(SceneText::containsDecimalDigit(QString::fromUtf8("x٣")));  // Arabic-Indic three
    EXPECT_FALSE(SceneText::containsDecimalDigit(QString::fromUtf8("Ⅻ ½")));
}
