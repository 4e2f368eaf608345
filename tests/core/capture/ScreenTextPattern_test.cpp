#include "core/capture/SceneText.h"
#include "core/capture/ScreenTextPattern.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A long run of letters with no dot makes the address pattern retry every
// start position with a shrinking inner run: quadratic backtracking. A real
// address follows it, so a search that ran to the end would find a match.
QString backtrackingText(int runLength)
{
    return QString(runLength, QChar(u'a')) + QStringLiteral("! example.com");
}

} // namespace

TEST(ScreenTextPattern, FindsAllMatchesLeftToRightInTheirOriginalCase)
{
    const ScreenTextPattern pattern(QStringLiteral("\\bfoo\\w*"));
    EXPECT_EQ(pattern.matches("FOO bar fooBAR xfoo Foo"), QStringList({"FOO", "fooBAR", "Foo"}));
    EXPECT_EQ(pattern.count("FOO bar fooBAR"), 2);
    EXPECT_EQ(pattern.firstMatch("bar fooX foo"), QString("fooX"));
    EXPECT_FALSE(pattern.firstMatch("bar").has_value());
}

TEST(ScreenTextPattern, WordBoundariesAndCaseFoldingAreUnicode)
{
    const ScreenTextPattern chat(QString::fromUtf8("\\b(чат|сообщение)\\b"));
    EXPECT_EQ(chat.count(QString::fromUtf8("ЧАТ и Сообщение")), 2);
    // A Cyrillic letter right after the word is a word character: no boundary.
    EXPECT_EQ(chat.count(QString::fromUtf8("чаты сообщениея")), 0);

    const ScreenTextPattern letters(QString::fromUtf8("[a-zа-я]"), ScreenTextPattern::Case::Sensitive);
    EXPECT_FALSE(letters.hasMatch(QString::fromUtf8("ABC ЖЁ")));
    EXPECT_TRUE(letters.hasMatch(QString::fromUtf8("ABC ж")));
}

TEST(ScreenTextPattern, AnchoredTests)
{
    const ScreenTextPattern yearFirst(QStringLiteral("^[0-9]{4}[./-]"));
    EXPECT_TRUE(yearFirst.matchesAtStart("2023-05-01 text"));
    EXPECT_FALSE(yearFirst.matchesAtStart("on 2023-05-01"));

    const ScreenTextPattern control(QStringLiteral("^(pause|4k)$"));
    EXPECT_TRUE(control.matchesWhole("Pause"));
    EXPECT_FALSE(control.matchesWhole("Pause now"));
}

TEST(ScreenTextPattern, RemoveAllTakesOutEveryMatch)
{
    const ScreenTextPattern prefix(QStringLiteral("^(https?://|www\\.)"));
    EXPECT_EQ(prefix.removeAll("https://www.example.com"), QString("www.example.com"));
    EXPECT_EQ(prefix.removeAll("WWW.example.com"), QString("example.com"));
}

TEST(ScreenTextPattern, AnInvalidPatternHasNoMatch)
{
    const ScreenTextPattern broken(QStringLiteral("(unclosed"));
    EXPECT_FALSE(broken.isValid());
    EXPECT_FALSE(broken.tryMatches("unclosed").has_value());
    EXPECT_TRUE(broken.matches("(unclosed").isEmpty());
    EXPECT_EQ(broken.count("(unclosed"), 0);
    EXPECT_FALSE(broken.hasMatch("(unclosed"));
    EXPECT_EQ(broken.removeAll("(unclosed"), QString("(unclosed"));
}

TEST(ScreenTextPattern, BacktrackingIsStoppedByTheTimeLimitAndCountsAsNoMatch)
{
    const ScreenTextPattern& address = SceneText::addressPattern();
    // A short run: the search completes and finds the address.
    EXPECT_EQ(address.matches(backtrackingText(50)), QStringList({"example.com"}));

    // A run that is well under the length cap but would take minutes to search.
    const QString slow = backtrackingText(30000);
    ASSERT_LE(slow.size(), ScreenTextPattern::kMaxTextLength);
    EXPECT_FALSE(address.tryMatches(slow).has_value());
    EXPECT_FALSE(address.hasMatch(slow));
    EXPECT_FALSE(address.firstMatch(slow).has_value());
    EXPECT_EQ(address.count(slow), 0);
    EXPECT_EQ(address.removeAll(slow), slow);
}

TEST(ScreenTextPattern, TextOverTheLengthCapIsNotSearched)
{
    const ScreenTextPattern word(QStringLiteral("needle"));
    const QString longText = QStringLiteral("needle ") + QString(ScreenTextPattern::kMaxTextLength, QChar(u'x'));
    EXPECT_FALSE(word.tryMatches(longText).has_value());
    EXPECT_FALSE(word.hasMatch(longText));
    EXPECT_TRUE(word.hasMatch(longText.left(ScreenTextPattern::kMaxTextLength)));
}
