/*
 * Checks the strings a prompt card shows: previews cut to a limit, the base size for compact
 * previews, source and category names, rating texts and dates. Limits count characters as a reader
 * sees them, not UTF-16 code units, so the sample units below range from one code unit to eight
 * and are repeated to reach either side of a limit. Wording that depends on the language is
 * compared in full for English and more loosely for German and Russian.
 */
#include "core/library/PromptCardText.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

const QString ellipsis = QStringLiteral("\u2026");
// One user-perceived character made of two code points (e + combining acute).
const QString combined = QString::fromUtf8("e\xCC\x81");
// One user-perceived character outside the BMP (a surrogate pair).
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
// One character of eight code units: a family joined by zero-width joiners.
const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
// One character of two regional indicators (a flag).
const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");

// With a unit of one whole character the result has n characters, however many code units that
// takes.
QString repeated(const QString& unit, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += unit;
    return s;
}

struct PreviewCase {
    const char* name;
    QString unit;
    int length;
    bool comfortable;
    int expectedLength; // in characters; -1: unchanged
};

class Preview : public testing::TestWithParam<PreviewCase> {};

TEST_P(Preview, KeepsShortTextsAndCutsLongOnesAtWholeCharacters)
{
    const PreviewCase c = GetParam();
    const QString text = repeated(c.unit, c.length);
    const QString preview = c.comfortable ? PromptCardText::comfortableTextPreviewValue(text)
                                          : PromptCardText::textPreview(text);
    if (c.expectedLength < 0) {
        EXPECT_EQ(preview, text);
        return;
    }
    EXPECT_EQ(PromptCardText::characterCount(preview), c.expectedLength);
    EXPECT_TRUE(preview.endsWith(ellipsis));
    // The limit includes the ellipsis: 268 letters give 266 and the ellipsis, 267 in all.
    // Comparing the whole string also catches a character cut in half, which the count alone could
    // miss.
    EXPECT_EQ(preview, repeated(c.unit, c.expectedLength - 1) + ellipsis);
}

// The compact limit is 267 and the comfortable one 300, tried at the limit and one past it. 300
// families are 2400 code units and still stay whole. The last argument names the cases; GoogleTest
// needs those names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, Preview,
                         testing::Values(PreviewCase{"compact267", "a", 267, false, -1},
                                         PreviewCase{"compact268", "a", 268, false, 267},
                                         PreviewCase{"compact1000", "a", 1000, false, 267},
                                         PreviewCase{"compactCombining267", combined, 267, false, -1},
                                         PreviewCase{"compactCombining268", combined, 268, false, 267},
                                         PreviewCase{"compactEmoji268", emoji, 268, false, 267},
                                         PreviewCase{"comfortable300", "a", 300, true, -1},
                                         PreviewCase{"comfortable301", "a", 301, true, 300},
                                         PreviewCase{"comfortableEmoji300", emoji, 300, true, -1},
                                         PreviewCase{"comfortableCombining301", combined, 301, true, 300},
                                         // Far longer than the characters counted.
                                         PreviewCase{"comfortable10000", "a", 10000, true, 300},
                                         PreviewCase{"comfortableFamily300", family, 300, true, -1},
                                         PreviewCase{"comfortableFamily301", family, 301, true, 300},
                                         PreviewCase{"compactFamily2000", family, 2000, false, 267},
                                         PreviewCase{"compactFlag268", flag, 268, false, 267},
                                         PreviewCase{"compactFlag267", flag, 267, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PromptCardTextTest, NoLoadedTextGivesAnEmptyPreview)
{
    EXPECT_EQ(PromptCardText::textPreview(std::nullopt), QString());
    EXPECT_EQ(PromptCardText::comfortableTextPreviewValue(std::nullopt), QString());
    EXPECT_EQ(PromptCardText::textPreview(QString()), QString());
}

TEST(PromptCardTextTest, CompactBaseSizeDependsOnTheWholeTextsCharacters)
{
    // The size drops from 16 to 13 at exactly 100 characters.
    EXPECT_EQ(PromptCardText::compactPreviewBaseSize(repeated("a", 99)), 16);
    EXPECT_EQ(PromptCardText::compactPreviewBaseSize(repeated("a", 100)), 13);
    EXPECT_EQ(PromptCardText::compactPreviewBaseSize(QString()), 16);
    // 99 characters in 198 code units are still short.
    EXPECT_EQ(PromptCardText::compactPreviewBaseSize(repeated(combined, 99)), 16);
    EXPECT_EQ(PromptCardText::compactPreviewBaseSize(repeated(emoji, 100)), 13);
    // The whole text decides, not the cut preview.
    EXPECT_EQ(PromptCardText::compactPreviewBaseSize(repeated("a", 500)), 13);
}

TEST(PromptCardTextTest, LeftCharactersNeverSplitACharacter)
{
    EXPECT_EQ(PromptCardText::leftCharacters(repeated(emoji, 3), 2), repeated(emoji, 2));
    // Long characters whose code units fall across any start the count is
    // looked for in first.
    for (const QString& lead : {QString(), QStringLiteral("a"), QStringLiteral("abc")}) {
        // lead.size() counts code units, which equals characters here because the leads are plain
        // ASCII: after "abc", 297 families make up the 300.
        EXPECT_EQ(PromptCardText::leftCharacters(lead + repeated(family, 400), 300),
                  lead + repeated(family, 300 - lead.size()));
        // Regional indicators pair up from the start of their run, so a break looked for from the
        // middle of it can join the second half of one flag to the first half of the next.
        EXPECT_EQ(PromptCardText::leftCharacters(lead + repeated(flag, 400), 300),
                  lead + repeated(flag, 300 - lead.size()));
    }
    // One character of hundreds of code units (a letter and its combining
    // marks) across that start's end.
    const QString longOne = QStringLiteral("e") + repeated(QString::fromUtf8("\xCC\x81"), 320);
    // 299 letters and one character of 321 code units make 300 characters in 620 code units; that
    // last one must come back whole and "tail" stay out.
    EXPECT_EQ(PromptCardText::leftCharacters(repeated("a", 299) + longOne + "tail", 300), repeated("a", 299) + longOne);
    EXPECT_EQ(PromptCardText::leftCharacters("ab", 5), "ab");
    EXPECT_EQ(PromptCardText::leftCharacters("ab", 0), QString());
}

TEST(PromptCardTextTest, TheStorePlaceholderSourceIsShownAsUnknownSource)
{
    EXPECT_EQ(PromptCardText::sourceName("Unknown", AppLanguage::en), "Unknown source");
    EXPECT_NE(PromptCardText::sourceName("Unknown", AppLanguage::de), "Unknown");
    // The placeholder is matched with its case, so "unknown" counts as a real name.
    EXPECT_EQ(PromptCardText::sourceName("unknown", AppLanguage::en), "unknown");
    EXPECT_EQ(PromptCardText::sourceName("Firefox", AppLanguage::ru), "Firefox");
}

TEST(PromptCardTextTest, CategoryHeaderUpperCasesOnlyTheLabel)
{
    EXPECT_EQ(PromptCardText::categoryHeader("code", AppLanguage::en), "CATEGORY: Code");
    const QString russian = PromptCardText::categoryHeader("code", AppLanguage::ru);
    // The label ends at the first colon and space. An empty label would equal its own upper case,
    // hence the check that it is not empty.
    const QString label = russian.section(QStringLiteral(": "), 0, 0);
    EXPECT_EQ(label, label.toUpper());
    EXPECT_FALSE(label.isEmpty());
    // A name the table lacks is shown as stored, case kept.
    EXPECT_EQ(PromptCardText::categoryHeader("MyStuff", AppLanguage::en), "CATEGORY: MyStuff");
}

TEST(PromptCardTextTest, StarTooltipAndRatingValue)
{
    EXPECT_EQ(PromptCardText::starToolTip(3, AppLanguage::en), "Rating: 3");
    EXPECT_EQ(PromptCardText::ratingAccessibilityValue(3), "3 / 5");
}

} // namespace

namespace {

TEST(PromptCardTextTest, DatesLeaveOutTheWeekdayAndShortenTheMonth)
{
    const QDateTime moment(QDate(2019, 6, 3), QTime(12, 0));
    // June 3, 2019 was a Monday, so the weekday words ruled out below are the ones a long format
    // would show. English is compared in full; the other two are checked just for parts that do
    // not hang on Qt's month abbreviations.
    EXPECT_EQ(PromptCardText::dateText(moment, QLocale(QLocale::English, QLocale::UnitedStates)), "Jun 3, 2019");
    const QString german = PromptCardText::dateText(moment, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.startsWith("3.")) << german.toStdString();
    EXPECT_TRUE(german.contains("2019"));
    EXPECT_FALSE(german.contains("Montag"));
    const QString russian = PromptCardText::dateText(moment, QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_FALSE(russian.contains(QString::fromUtf8("понедельник"))) << russian.toStdString();
    EXPECT_TRUE(russian.contains("2019"));
    // An invalid moment gives an empty text rather than a formatted one.
    EXPECT_EQ(PromptCardText::dateText(QDateTime()), QString());
}

} // namespace
