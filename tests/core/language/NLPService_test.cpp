/*
 * Checks how a title is made from the text of a prompt. The first line that is not blank is taken,
 * leading heading, list and quote marks are dropped, and the line ends before the first stop,
 * exclamation or question mark that is followed by white space or the line's end. What is longer
 * than 42 characters is cut, at a word boundary where there is one, and gets an ellipsis. Length
 * is counted in graphemes, what a reader sees as one character, and not in UTF-16 code units.
 */
#include "core/language/Graphemes.h"
#include "core/language/NLPService.h"

#include <gtest/gtest.h>

using kestrum::Graphemes;
using kestrum::NLPService;

namespace {

// The name becomes part of the test's name, for which gtest accepts only letters, digits and
// underscores and needs each one to be unique.
struct TitleCase {
    const char* name;
    QString text;
    QString title;
};

// gtest finds this by argument lookup and uses it in its output; otherwise it would print the raw
// bytes of the struct.
void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}


// Must stand above the table, like longWord: objects in one file are initialised from top to
// bottom, and the table's values are built from both.
const QString ellipsis = QString(QChar(0x2026));

class TitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTest, MakesTheExpectedTitle)
{
    EXPECT_EQ(NLPService::generateTitle(GetParam().text), GetParam().title);
}

const QString longWord = QStringLiteral("https://example.com/a-very-long-path-without-space"); // 50

// In "Exactly43" the first 42 characters end in "lazy do", so the cut goes back to the blank
// before "do" and leaves 39 plus the ellipsis. In "LaterShorterWordIsNotTried" the "b" word does
// not fit after 40 letters and a blank; the single "c" behind it would, but cutting stops at the
// first word that is too long.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleTest,
    ::testing::Values(
        TitleCase{"Empty", QString(), QString()},
        TitleCase{"BlankLinesOnly", QStringLiteral("\n  \n\t\r\n"), QString()},
        TitleCase{"HeadingAfterBlankLines", QStringLiteral("\n\n  ## Heading. Second sentence\nbody"),
                  QStringLiteral("Heading")},
        TitleCase{"ListMarkStopsAtBracket", QStringLiteral("- [ ] buy milk"), QStringLiteral("[ ] buy milk")},
        TitleCase{"QuoteAndHeadingMarks", QStringLiteral(">  # Mixed marks"), QStringLiteral("Mixed marks")},
        TitleCase{"LeadingQuestionMarkKeepsLine", QStringLiteral("? what is this"), QStringLiteral("? what is this")},
        TitleCase{"VersionNumberIsNoSentenceEnd", QStringLiteral("Release 2.0 notes"),
                  QStringLiteral("Release 2.0 notes")},
        TitleCase{"AbbreviationEndsAtSecondStop", QStringLiteral("e.g. something else"), QStringLiteral("e.g")},
        TitleCase{"ExclamationEndsSentence", QStringLiteral("Stop! Now"), QStringLiteral("Stop")},
        TitleCase{"StopAtEndOfLine", QStringLiteral("Done.\nmore"), QStringLiteral("Done")},
        TitleCase{"CarriageReturnSplitsLines", QStringLiteral("\r\nFirst\rSecond"), QStringLiteral("First")},
        TitleCase{"UnicodeLineSeparator", QStringLiteral("One") + QChar(0x2028) + QStringLiteral("Two"),
                  QStringLiteral("One")},
        TitleCase{"NoBreakSpaceLineIsBlank", QString(QChar(0x00a0)) + QStringLiteral("\nReal"),
                  QStringLiteral("Real")},
        TitleCase{"Exactly42", QStringLiteral("The quick brown fox jumped over a lazy dog"),
                  QStringLiteral("The quick brown fox jumped over a lazy dog")},
        TitleCase{"Exactly43", QStringLiteral("The quick brown fox jumps over the lazy dog"),
                  QStringLiteral("The quick brown fox jumps over the lazy") + ellipsis},
        TitleCase{"SixtyCharacterLine", QStringLiteral("Summarise the following meeting notes into action items now"),
                  QStringLiteral("Summarise the following meeting notes into") + ellipsis},
        TitleCase{"LaterShorterWordIsNotTried",
                  QString(40, QLatin1Char('a')) + QStringLiteral(" bbbbbbbbbb c"),
                  QString(40, QLatin1Char('a')) + ellipsis},
        TitleCase{"OneLongWord", longWord, longWord.left(42) + ellipsis}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(TitleGraphemes, CountsUserPerceivedCharacters)
{
    // 42 letters written as base letter plus combining accent: 84 code units.
    QString decomposed;
    for (int i = 0; i < 42; ++i)
        decomposed += QStringLiteral("e\u0301");
    // 42 graphemes are exactly the limit, so nothing is cut although the string has 84 code units.
    EXPECT_EQ(NLPService::generateTitle(decomposed), decomposed);

    // One more makes it too long: no spaces, so the first 42 characters.
    const QString longer = decomposed + QStringLiteral("e\u0301");
    const QString title = NLPService::generateTitle(longer);
    EXPECT_EQ(title, decomposed + ellipsis);
    // 42 kept characters and the ellipsis. A cut by code units would keep just 21 letters.
    EXPECT_EQ(Graphemes::count(title), 43);
}

TEST(TitleGraphemes, FamilyEmojiCountsAsOne)
{
    // Three emoji joined by two zero-width joiners: 3 * 2 + 2 = 8 code units, but one grapheme.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(Graphemes::count(family), 1);
    const QString text = QString(41, QLatin1Char('x')) + family; // 42 characters
    EXPECT_EQ(NLPService::generateTitle(text), text);
    // The cut falls right behind the family; it must not split the joined sequence.
    EXPECT_EQ(Graphemes::left(text + QStringLiteral("yz"), 42), text);
}

TEST(TitleLongLine, OnlyTheStartOfAHugeLineMatters)
{
    QString huge;
    // Half a million characters without a line break, so the one line is the whole text.
    for (int i = 0; i < 100000; ++i)
        huge += QStringLiteral("word ");
    const QString title = NLPService::generateTitle(huge);
    EXPECT_TRUE(title.endsWith(ellipsis));
    EXPECT_LE(Graphemes::count(title), 43);
    EXPECT_TRUE(title.startsWith(QStringLiteral("word word")));
}

} // namespace
