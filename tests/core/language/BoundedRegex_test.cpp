/*
 * Checks a wrapper around ICU regular expressions that limits both the time and the length of text
 * a match may use. firstMatch() cuts an overlong text and searches its start, while test(),
 * allMatches() and removeAll() refuse such a text, because an answer about part of it would be
 * wrong for the whole. Refusal comes back as an empty optional, distinct from false or an empty
 * list.
 */
#include "core/language/BoundedRegex.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <unicode/uregex.h>

using kestrum::BoundedRegex;

TEST(BoundedRegex, FindsTheFirstMatchWithCodeUnitOffsets)
{
    const BoundedRegex regex("[.!?](\\s|$)");
    ASSERT_TRUE(regex.isValid());
    // The dot at 2 is followed by "0" and does not match. The one at 7 is followed by a blank,
    // which belongs to the match, so the end is 9, one past the blank.
    const auto match = regex.firstMatch(QStringLiteral("v2.0 ok. next"));
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->start, 7);
    EXPECT_EQ(match->end, 9);
    EXPECT_FALSE(regex.firstMatch("no end").has_value());

    // The search starts at 3, past the match at 1, but the offset is still counted from the start
    // of the text.
    const auto later = regex.firstMatch(QStringLiteral("a. b. c"), 3);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->start, 4);
}

TEST(BoundedRegex, CaseInsensitiveAcrossScripts)
{
    const BoundedRegex regex(QStringLiteral("привет"), UREGEX_CASE_INSENSITIVE);
    EXPECT_TRUE(regex.firstMatch(QStringLiteral("Скажи ПРИВЕТ")).has_value());
}

TEST(BoundedRegex, RunawayBacktrackingCountsAsNoMatch)
{
    // The nested repeats can split 40 letters in a huge number of ways, and the final "!" makes
    // each of them fail.
    const BoundedRegex regex("(a+)+$", 0, 50);
    const QString evil = QString(40, QLatin1Char('a')) + QLatin1Char('!');
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(regex.firstMatch(evil).has_value());
    EXPECT_LT(timer.elapsed(), 30000);
}

TEST(BoundedRegex, LooksOnlyAtTheStartOfAHugeText)
{
    // With a limit of 1000, 900 + 6 characters fit. In the second text the word starts at 1000,
    // just behind the cut.
    const BoundedRegex regex("needle", 0, BoundedRegex::defaultTimeLimit, 1000);
    EXPECT_TRUE(regex.firstMatch(QString(900, QLatin1Char('x')) + "needle").has_value());
    EXPECT_FALSE(regex.firstMatch(QString(1000, QLatin1Char('x')) + "needle").has_value());
}

TEST(BoundedRegex, InvalidPatternMatchesNothing)
{
    const BoundedRegex regex("([unclosed");
    EXPECT_FALSE(regex.isValid());
    EXPECT_FALSE(regex.firstMatch("([unclosed").has_value());
}

TEST(BoundedRegex, WholeTextOperations)
{
    const BoundedRegex regex("\\bfoo\\w*", UREGEX_CASE_INSENSITIVE);
    const QString text = QStringLiteral("FOO bar fooBAR xfoo");
    const auto all = regex.allMatches(text);
    ASSERT_TRUE(all.has_value());
    // "FOO" at 0 and "fooBAR" at 8 to 14; "xfoo" has no word boundary before its "f".
    ASSERT_EQ(all->size(), 2);
    EXPECT_EQ(all->at(1).start, 8);
    EXPECT_EQ(all->at(1).end, 14);
    // The blanks on both sides of "fooBAR" remain, hence two in a row.
    EXPECT_EQ(regex.removeAll(text), QString(" bar  xfoo"));
    EXPECT_EQ(regex.test(text, BoundedRegex::Anchor::Start), true);
    EXPECT_EQ(regex.test("bar foo", BoundedRegex::Anchor::Start), false);
    EXPECT_EQ(regex.test("fooBAR", BoundedRegex::Anchor::Whole), true);
    EXPECT_EQ(regex.test("fooBAR!", BoundedRegex::Anchor::Whole), false);
    EXPECT_EQ(regex.test("bar"), false);
}

TEST(BoundedRegex, WholeTextOperationsRefuseAHugeTextThatFirstMatchCuts)
{
    const BoundedRegex regex("needle", 0, BoundedRegex::defaultTimeLimit, 100);
    // 106 characters against a limit of 100, with the match inside the part firstMatch() keeps.
    const QString huge = QStringLiteral("needle") + QString(100, QLatin1Char('x'));
    EXPECT_TRUE(regex.firstMatch(huge).has_value());
    EXPECT_FALSE(regex.test(huge).has_value());
    EXPECT_FALSE(regex.allMatches(huge).has_value());
    EXPECT_FALSE(regex.removeAll(huge).has_value());
}

TEST(BoundedRegex, AllMatchesGiveUpWhenTheirDeadlineHasPassed)
{
    const BoundedRegex regex("a");
    EXPECT_FALSE(regex.allMatches("banana", QDeadlineTimer(0)).has_value());
    // A passed deadline matters only once there is a match to collect, so this gives an empty list
    // and not a refusal.
    EXPECT_TRUE(regex.allMatches("xyz", QDeadlineTimer(0)).has_value()); // no match to collect
}
