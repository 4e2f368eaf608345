/*
 * Builds small lists of PromptStatRow, passes them to LibraryStatistics::compute() and compares
 * the counts, sorted rows and texts that come back. row() supplies a neutral row, and a test
 * changes just the fields it is about, so an expected number can be worked out from the lines
 * above it. Scaling bars and formatting counts are checked through static functions that need no
 * rows. The count format test changes process-wide state, the default QLocale and the stored
 * appLanguage, and has to put both back for the tests that follow.
 */
#include "core/settings/UserDefaults.h"
#include "core/stats/LibraryStatistics.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrum;

namespace {

// The defaults add as little as possible: one text prompt in "code", and a source "Unknown" that
// gets no source row. Fields not set here keep the defaults of PromptStatRow, and the tests count
// on these meaning no favourite, no uses and no image path.
PromptStatRow row(const QString& category = QStringLiteral("code"), const QString& source = QStringLiteral("Unknown"),
    const QString& type = QStringLiteral("text"))
{
    // The fixed date gives a known text, "5 Mar 2025", and noon keeps it away from a change of
    // day.
    PromptStatRow r;
    r.category = category;
    r.sourceApp = source;
    r.captureTypeRaw = type;
    r.createdAt = QDateTime(QDate(2025, 3, 5), QTime(12, 0));
    return r;
}

// Pins the number format: the C locale of a test machine has no grouping.
class LocaleScope {
public:
    // QLocale::setDefault() acts on the whole process, so a scope should live no longer than the
    // check that needs it.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    // Goes back to the system locale, not to the one that was set before, so scopes must not be
    // nested.
    ~LocaleScope() { QLocale::setDefault(QLocale::system()); }
};

} // namespace

// Archiving takes a prompt out of the favourite count only. Its 3 uses, its type, its category,
// its rating of 4 and its date still enter the totals.
TEST(LibraryStatistics, AnArchivedFavouriteCountsEverywhereButInFavourites)
{
    PromptStatRow r = row();
    r.isFavorite = true;
    r.isArchived = true;
    r.rating = 4;
    r.clickCount = 3;
    const LibraryStatistics s = LibraryStatistics::compute(QList<PromptStatRow>{r});
    EXPECT_EQ(s.promptCount, 1);
    EXPECT_EQ(s.favoriteCount, 0);
    EXPECT_EQ(s.totalUses, 3);
    // The type rows have a fixed order with text first, so first() is the text row here.
    EXPECT_EQ(s.typeCounts.first().count, 1);
    EXPECT_EQ(s.categoryCounts, (QList<StatNameRow>{{QStringLiteral("code"), 1}}));
    EXPECT_DOUBLE_EQ(s.averageRating, 4.0);
    EXPECT_EQ(s.oldestText(AppLanguage::en), QStringLiteral("5 Mar 2025"));
}

// Nine rows are changed one by one so that the figures differ from each other and a mix-up between
// two fields shows.
TEST(LibraryStatistics, CountsOfAKnownLibrary)
{
    QList<PromptStatRow> rows;
    for (int i = 0; i < 9; ++i)
        rows << row();
    // Rows 0 and 1 are both favourites, but row 1 is archived as well, which leaves a favourite
    // count of 1.
    rows[0].isFavorite = true;
    rows[1].isFavorite = true;
    rows[1].isArchived = true;
    rows[2].clickCount = 3;
    rows[3].clickCount = 4;
    rows[4].imageFilePath = QString(); // an empty path still counts
    rows[5].imageFilePath = QStringLiteral("/data/x.jpg");
    // Only "screenshot" is a known type text here. Rows 7 and 8 fall back to text and join rows 0
    // to 5, which gives 8 text and 1 screenshot.
    rows[6].captureTypeRaw = QStringLiteral("screenshot");
    rows[7].captureTypeRaw = QStringLiteral("image");
    rows[8].captureTypeRaw = QString();
    rows[6].category = QStringLiteral("design");
    rows[7].category = QStringLiteral("design");
    rows[8].category = QStringLiteral("travel");

    const LibraryStatistics s = LibraryStatistics::compute(rows);
    EXPECT_EQ(s.promptCount, 9);
    EXPECT_EQ(s.favoriteCount, 1);
    EXPECT_EQ(s.totalUses, 7);
    // Counts rows 4 and 5, the ones with a path assigned. Row 6 has the screenshot type but no
    // path and is left out, so the path decides and not the type.
    EXPECT_EQ(s.withScreenshotCount, 2);
    // Unknown and empty type texts count as text; all three rows are present.
    EXPECT_EQ(s.typeCounts, (QList<StatTypeRow>{{PromptCaptureType::text, 8},
                                {PromptCaptureType::textWithScreenshot, 0},
                                {PromptCaptureType::screenshot, 1}}));
    EXPECT_EQ(s.maxTypeCount, 8);
    EXPECT_EQ(s.categoryCounts, (QList<StatNameRow>{{QStringLiteral("code"), 6}, {QStringLiteral("design"), 2},
                                    {QStringLiteral("travel"), 1}}));
    EXPECT_EQ(s.totalCategories, 3);
    EXPECT_EQ(s.maxCategoryCount, 6);
    // Every source was "Unknown": no rows, maximum 1.
    EXPECT_TRUE(s.sourceCounts.isEmpty());
    EXPECT_EQ(s.maxSourceCount, 1);
    // Shares are taken of the 9 prompts and rounded to the nearest whole: 3 / 9 is 33.3 and gives
    // 33%, 6 / 9 is 66.7 and gives 67%.
    EXPECT_EQ(s.percentText(3), QStringLiteral("33%"));
    EXPECT_EQ(s.percentText(6), QStringLiteral("67%"));
    EXPECT_EQ(s.percentText(0), QStringLiteral("0%"));
}

// "code" and "Code" stay two categories. They first appear in the order code, Code, b, a with
// counts 2, 1, 1, 2, so sorting by falling count moves "a" up behind "code" and leaves "Code"
// before "b".
TEST(LibraryStatistics, CategoriesCompareExactlyAndSortStablyByCount)
{
    const QList<PromptStatRow> rows = {row(QStringLiteral("code")), row(QStringLiteral("Code")),
        row(QStringLiteral("code")), row(QStringLiteral("b")), row(QStringLiteral("a")), row(QStringLiteral("a"))};
    const LibraryStatistics s = LibraryStatistics::compute(rows);
    // Equal counts keep the order of first appearance.
    EXPECT_EQ(s.categoryCounts, (QList<StatNameRow>{{QStringLiteral("code"), 2}, {QStringLiteral("a"), 2},
                                    {QStringLiteral("Code"), 1}, {QStringLiteral("b"), 1}}));
    EXPECT_EQ(s.totalCategories, 4);
}

TEST(LibraryStatistics, RowsAreCutAtEightCategoriesAndSixSourcesWithARemainder)
{
    // A null QString stands for no remainder text; QString compares it equal to an empty one.
    struct Case {
        int distinct;
        QString categoryRemainder;
        QString sourceRemainder;
    };
    // The remainder is the distinct number less 8 for categories and less 6 for sources. With 11
    // of each that is 3 and 5, with 8 of each nothing and 2. The English word stays plural even
    // for 1.
    const QList<Case> cases = {
        {6, QString(), QString()},
        {7, QString(), QStringLiteral("+ 1 sources")},
        {8, QString(), QStringLiteral("+ 2 sources")},
        {9, QStringLiteral("+ 1 categories"), QStringLiteral("+ 3 sources")},
        {11, QStringLiteral("+ 3 categories"), QStringLiteral("+ 5 sources")},
    };
    for (const Case& c : cases) {
        QList<PromptStatRow> rows;
        for (int i = 0; i < c.distinct; ++i)
            rows << row(QStringLiteral("cat%1").arg(i), QStringLiteral("App %1").arg(i));
        // Adds a prompt but neither a new category nor a source row. If "Unknown" were counted as
        // a source, each source remainder would be one too high.
        rows << row(QStringLiteral("cat0"), QStringLiteral("Unknown"));
        const LibraryStatistics s = LibraryStatistics::compute(rows);
        EXPECT_EQ(s.categoryRemainderText(AppLanguage::en), c.categoryRemainder) << c.distinct;
        EXPECT_EQ(s.sourceRemainderText(AppLanguage::en), c.sourceRemainder) << c.distinct;
        // The list keeps every distinct source, 11 in the last case, so the limit of six shows in
        // the remainder text and not in the size of the list.
        EXPECT_EQ(s.sourceCounts.size(), c.distinct) << "Unknown is no source row";
    }
}

// Ten categories less the eight shown leave 2, and the Russian word takes the form that goes with
// 2. Other Russian plural forms are not pinned here.
TEST(LibraryStatistics, RemainderWordFollowsTheInterfaceLanguage)
{
    QList<PromptStatRow> rows;
    for (int i = 0; i < 10; ++i)
        rows << row(QStringLiteral("cat%1").arg(i));
    const LibraryStatistics s = LibraryStatistics::compute(rows);
    EXPECT_EQ(s.categoryRemainderText(AppLanguage::ru), QStringLiteral("+ 2 категории"));
}

// Zero and negative ratings are left out of both the sum and the divisor: 0, 4, 5 gives 9 / 2 =
// 4.5, and -1, 3 gives 3.0. With nothing rated there is no divisor and a dash appears. 1, 2, 2
// gives 1.67, rounded to 1.7.
TEST(LibraryStatistics, AverageRatingIgnoresTheUnrated)
{
    struct Case {
        QList<qint64> ratings;
        QString text;
    };
    const QList<Case> cases = {
        {{0, 4, 5}, QStringLiteral("4.5")},
        {{0, 0}, QStringLiteral("\u2014")},
        {{-1, 3}, QStringLiteral("3.0")},
        {{1, 2, 2}, QStringLiteral("1.7")},
    };
    for (const Case& c : cases) {
        QList<PromptStatRow> rows;
        for (qint64 rating : c.ratings) {
            rows << row();
            rows.last().rating = rating;
        }
        EXPECT_EQ(LibraryStatistics::compute(rows).averageRatingText(), c.text) << c.text.toStdString();
    }
}

TEST(LibraryStatistics, DatesUseEnglishMonthsExceptForRussian)
{
    // The oldest date is in the middle and the newest at the end, so taking the first and last row
    // would not pass.
    QList<PromptStatRow> rows = {row(), row(), row()};
    rows[0].createdAt = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
    rows[1].createdAt = QDateTime(QDate(2024, 11, 20), QTime(10, 0));
    rows[2].createdAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
    const LibraryStatistics s = LibraryStatistics::compute(rows);
    EXPECT_EQ(s.oldestText(AppLanguage::en), QStringLiteral("20 Nov 2024"));
    EXPECT_EQ(s.newestText(AppLanguage::de), QStringLiteral("2 Jan 2026"));
    EXPECT_EQ(s.oldestText(AppLanguage::fr), QStringLiteral("20 Nov 2024"));
    // Only the beginning of the month name and the year are pinned, so a longer abbreviation, with
    // or without a full stop, passes too.
    const QString russian = s.oldestText(AppLanguage::ru);
    EXPECT_TRUE(russian.startsWith(QStringLiteral("20 ноя"))) << russian.toStdString();
    EXPECT_TRUE(russian.endsWith(QStringLiteral(" 2024"))) << russian.toStdString();
}

// With no prompts the three type rows remain, at zero, and the maxima are 1 instead of 0.
// percentText(0) must give "0%" although the total it would divide by is zero.
TEST(LibraryStatistics, AnEmptyLibraryHasNoRowsAndDashes)
{
    const LibraryStatistics s = LibraryStatistics::compute(QList<PromptStatRow>{});
    EXPECT_EQ(s.promptCount, 0);
    EXPECT_EQ(s.typeCounts.size(), 3);
    for (const StatTypeRow& r : s.typeCounts)
        EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(s.categoryCounts.isEmpty());
    EXPECT_TRUE(s.sourceCounts.isEmpty());
    EXPECT_EQ(s.maxTypeCount, 1);
    EXPECT_EQ(s.maxCategoryCount, 1);
    EXPECT_EQ(s.oldestText(AppLanguage::en), QStringLiteral("\u2014"));
    EXPECT_EQ(s.newestText(AppLanguage::ru), QStringLiteral("\u2014"));
    EXPECT_EQ(s.averageRatingText(), QStringLiteral("\u2014"));
    EXPECT_EQ(s.percentText(0), QStringLiteral("0%"));
}

// The length is the full length times value over maximum: 300 * 3 / 6 = 150. 300 * 1 / 100 = 3 is
// raised to 8, and a maximum of 0 gives 8 as well instead of a division by zero.
TEST(LibraryStatistics, BarsScaleAgainstTheMaximumAndNeverFallUnderEight)
{
    EXPECT_DOUBLE_EQ(LibraryStatistics::barLength(300, 6, 6), 300);
    EXPECT_DOUBLE_EQ(LibraryStatistics::barLength(300, 3, 6), 150);
    EXPECT_DOUBLE_EQ(LibraryStatistics::barLength(300, 0, 6), 8);
    EXPECT_DOUBLE_EQ(LibraryStatistics::barLength(300, 1, 100), 8);
    EXPECT_DOUBLE_EQ(LibraryStatistics::barLength(300, 0, 0), 8);
}

TEST(LibraryStatistics, CountsFollowTheInterfaceLanguageNeverTheProcessLocale)
{
    // The expected text comes from QLocale because Russian does not group with a comma. The
    // assertion after it makes sure that the two formats differ, or the Russian cases would prove
    // nothing.
    const QString russian = QLocale(QStringLiteral("ru_RU")).toString(qint64(1234));
    ASSERT_NE(russian, QStringLiteral("1,234"));
    const QString before = UserDefaults::shared().value(QStringLiteral("appLanguage")).toString();
    const struct {
        const char* process;
        const char* language;
        QString expected;
    } cases[] = {
        {"en_US", "en", QStringLiteral("1,234")},
        {"de_DE", "en", QStringLiteral("1,234")},
        {"de_DE", "de", QStringLiteral("1,234")},
        {"en_US", "ru", russian},
        {"fr_FR", "ru", russian},
    };
    for (const auto& c : cases) {
        LocaleScope scope{QLocale(QString::fromLatin1(c.process))};
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QString::fromLatin1(c.language));
        EXPECT_EQ(LibraryStatistics::countText(1234), c.expected) << c.process << " " << c.language;
    }
    // Reached after a mismatch too, because the loop uses EXPECT, which does not leave the test.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), before);
}

// Adding 1 to the largest qint64 would overflow, so the sum has to stop there. A negative count
// adds nothing: -5 and 3 give 3, not -2.
TEST(LibraryStatistics, SumsStopAtTheLargestValueAndNeverGoNegative)
{
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    const struct {
        QList<qint64> counts;
        qint64 uses;
    } cases[] = {
        {{1, 2, 3}, 6},
        {{top, 1}, top},
        {{top, top, top}, top},
        {{-5, 3}, 3},
        {{std::numeric_limits<qint64>::min(), 2}, 2},
    };
    for (const auto& c : cases) {
        QList<PromptStatRow> rows;
        for (qint64 count : c.counts) {
            rows << row();
            rows.last().clickCount = count;
            // The same numbers serve as ratings, which puts the rating sum under the same strain.
            // A sum that wrapped round below zero would show as a negative average.
            rows.last().rating = count;
        }
        const LibraryStatistics s = LibraryStatistics::compute(rows);
        EXPECT_EQ(s.totalUses, c.uses) << c.uses;
        EXPECT_GE(s.averageRating, 0.0) << c.uses;
    }
}
