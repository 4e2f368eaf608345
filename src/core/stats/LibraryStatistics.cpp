#include "LibraryStatistics.h"

#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryRecord.h"
#include "core/settings/AppLanguage.h"
#include "core/store/PromptItem.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace kestrum {

namespace {

const QString noValue = QStringLiteral("\u2014");

// Groups by exact text, in order of first appearance, then sorts stably by
// count, largest first.
QList<StatNameRow> countedRows(const QList<QString>& names)
{
    QList<StatNameRow> rows;
    QHash<QString, qsizetype> index;
    for (const QString& name : names) {
        const auto it = index.constFind(name);
        if (it == index.constEnd()) {
            index.insert(name, rows.size());
            rows.append(StatNameRow{name, 1});
        } else {
            ++rows[*it].count;
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const StatNameRow& a, const StatNameRow& b) { return a.count > b.count; });
    return rows;
}

qint64 maximumOf(const QList<StatNameRow>& rows)
{
    return rows.isEmpty() ? 1 : std::max<qint64>(1, rows.first().count);
}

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
    QList<PromptStatRow> rows;
    rows.reserve(records.size());
    for (const LibraryRecord& record : records)
        rows.append(PromptStatRow::from(record));
    return compute(rows);
}

LibraryStatistics LibraryStatistics::compute(const QList<PromptItem>& prompts)
{
    QList<PromptStatRow> rows;
    rows.reserve(prompts.size());
    for (const PromptItem& prompt : prompts)
        rows.append(PromptStatRow::from(prompt));
    return compute(rows);
}

namespace {

// Stored counts can be anything an old restore let in: a sum stops at the
// largest value instead of overflowing, and a negative count adds nothing.
qint64 addSaturated(qint64 sum, qint64 value)
{
    qint64 out = 0;
    if (value <= 0)
        return sum;
    return __builtin_add_overflow(sum, value, &out) ? std::numeric_limits<qint64>::max() : out;
}

} // namespace

LibraryStatistics LibraryStatistics::compute(const QList<PromptStatRow>& rows)
{
    LibraryStatistics s;
    s.promptCount = rows.size();

    qint64 typeCount[3] = {0, 0, 0};
    QList<QString> categories;
    QList<QString> sources;
    qint64 ratingSum = 0;
    qint64 rated = 0;
    for (const PromptStatRow& row : rows) {
        if (row.imageFilePath)
            ++s.withScreenshotCount;
        if (row.isFavorite && !row.isArchived)
            ++s.favoriteCount;
        s.totalUses = addSaturated(s.totalUses, row.clickCount);
        const PromptCaptureType type =
            promptCaptureTypeFromRaw(row.captureTypeRaw).value_or(PromptCaptureType::text);
        ++typeCount[static_cast<int>(type)];
        categories.append(row.category);
        if (row.sourceApp != QLatin1String("Unknown"))
            sources.append(row.sourceApp);
        if (row.rating > 0) {
            ratingSum = addSaturated(ratingSum, row.rating);
            ++rated;
        }
        if (!s.oldest || row.createdAt < *s.oldest)
            s.oldest = row.createdAt;
        if (!s.newest || row.createdAt > *s.newest)
            s.newest = row.createdAt;
    }

    for (PromptCaptureType type : allPromptCaptureTypes) {
        const qint64 count = typeCount[static_cast<int>(type)];
        s.typeCounts.append(StatTypeRow{type, count});
        s.maxTypeCount = std::max(s.maxTypeCount, count);
    }
    s.categoryCounts = countedRows(categories);
    s.sourceCounts = countedRows(sources);
    s.totalCategories = s.categoryCounts.size();
    s.maxCategoryCount = maximumOf(s.categoryCounts);
    s.maxSourceCount = maximumOf(s.sourceCounts);
    if (rated > 0)
        s.averageRating = static_cast<double>(ratingSum) / static_cast<double>(rated);
    return s;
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
    return averageRating > 0 ? QString::asprintf("%.1f", averageRating) : noValue;
}

QString LibraryStatistics::percentText(qint64 count) const
{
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
    const double m = static_cast<double>(std::max<qint64>(1, maximum));
    return std::max(8.0, trackWidth * static_cast<double>(count) / m);
}

} // namespace kestrum
