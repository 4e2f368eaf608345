/*
 * Turns prompts into the figures of the statistics window and formats them as text and bar
 * lengths. Stored prompts are first reduced to plain stat rows, while library rows go straight
 * into a LibraryStatisticsTally; both ways end in the same counting code, so the figures agree.
 * The text methods read an already computed result and change nothing. Texts with words or dates
 * take the language from the caller, while countText asks for the current one itself.
 */
#include "LibraryStatistics.h"

#include "LibraryStatisticsTally.h"

#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/settings/AppLanguage.h"
#include "core/store/PromptItem.h"

#include <QLocale>
#include <algorithm>

namespace kestrum {

namespace {

const QString noValue = QStringLiteral("\u2014");

// Counts the rows left out of a shortened list: 11 categories with 8 shown give "+ 3 categories",
// while 8 or fewer give an empty string.
QString remainderText(qsizetype rowCount, int shown, const QString& key, AppLanguage language)
{
    if (rowCount <= shown)
        return {};
    // Lower-cased without a locale, as the word stands in the text table.
    return QStringLiteral("+ ") + QString::number(rowCount - shown) + QLatin1Char(' ')
        + L10n::text(key, language).toLower();
}

} // namespace

PromptStatRow PromptStatRow::from(const PromptItem& prompt)
{
    PromptStatRow row;
    row.imageFilePath = prompt.imageFilePath;
    row.isFavorite = prompt.isFavorite;
    row.isArchived = prompt.isArchived;
    row.clickCount = prompt.clickCount;
    row.rating = prompt.rating;
    row.category = prompt.category;
    row.sourceApp = prompt.sourceApp;
    row.captureTypeRaw = prompt.captureTypeRaw;
    row.createdAt = prompt.createdAt;
    return row;
}

PromptStatRow PromptStatRow::from(const LibraryRecord& r)
{
    PromptStatRow row;
    row.imageFilePath = r.imageFilePath;
    row.isFavorite = r.isFavorite;
    row.isArchived = r.isArchived;
    row.clickCount = r.clickCount;
    row.rating = r.rating;
    row.category = r.category;
    row.sourceApp = r.sourceApp;
    // An unknown stored type is already text in the row, as it counts here.
    row.captureTypeRaw = rawValue(r.captureType);
    row.createdAt = r.createdAt;
    return row;
}

LibraryStatistics LibraryStatistics::compute(const QList<LibraryRecord>& records)
{
    LibraryStatisticsTally tally;
    for (const LibraryRecord& record : records)
        tally.add(record);
    return tally.result();
}

LibraryStatistics LibraryStatistics::compute(const QList<PromptItem>& prompts)
{
    QList<PromptStatRow> rows;
    rows.reserve(prompts.size());
    for (const PromptItem& prompt : prompts)
        rows.append(PromptStatRow::from(prompt));
    return compute(rows);
}

LibraryStatistics LibraryStatistics::compute(const QList<PromptStatRow>& rows)
{
    LibraryStatisticsTally tally;
    for (const PromptStatRow& row : rows)
        tally.add(row);
    return tally.result();
}

QString LibraryStatistics::categoryRemainderText(AppLanguage language) const
{
    return remainderText(categoryCounts.size(), shownCategoryRows, QStringLiteral("categories"), language);
}

QString LibraryStatistics::sourceRemainderText(AppLanguage language) const
{
    return remainderText(sourceCounts.size(), shownSourceRows, QStringLiteral("sources"), language);
}

QString LibraryStatistics::averageRatingText() const
{
    // Only ratings above 0 enter the mean, so 0 can stand for "nothing rated" without hiding a
    // real average.
    return averageRating > 0 ? QString::asprintf("%.1f", averageRating) : noValue;
}

QString LibraryStatistics::percentText(qint64 count) const
{
    // An empty library gives 0% instead of a division by zero. Each share is rounded by itself, so
    // rows need not add up to 100: three equal rows show 33% each.
    const double share = promptCount < 1
        ? 0.0
        : static_cast<double>(count) / static_cast<double>(promptCount) * 100.0;
    return QString::asprintf("%.0f%%", share);
}

QString LibraryStatistics::dateText(const std::optional<QDateTime>& date, AppLanguage language)
{
    if (!date || !date->isValid())
        return noValue;
    const QLocale locale(language == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
    // Converted to local time before the date is taken, since the calendar day can differ from the
    // stored one near midnight.
    return locale.toString(date->toLocalTime().date(), QStringLiteral("d MMM yyyy"));
}

QString LibraryStatistics::countText(qint64 value)
{
    // In the interface language, as the library header writes its total,
    // never in the process locale.
    const QLocale locale(currentAppLanguage() == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
    return locale.toString(value);
}

double LibraryStatistics::barLength(double trackWidth, qint64 count, qint64 maximum)
{
    // A maximum below 1 is raised to 1 to keep the division valid. With a track of 200 and a
    // maximum of 100, a count of 50 fills 100; a count of 1 would fill 2 and is raised to 8, and
    // so is a count of 0.
    const double m = static_cast<double>(std::max<qint64>(1, maximum));
    return std::max(8.0, trackWidth * static_cast<double>(count) / m);
}

} // namespace kestrum
