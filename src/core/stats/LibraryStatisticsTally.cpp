/*
 * Accumulates the statistics prompt by prompt. Both public add() overloads unpack their row into
 * the private one, which updates the running sums, the type counters and the two name counters.
 * result() works on copies to sort the name lists and derive the maxima and the average, so it can
 * be called at any point and more prompts added afterwards.
 */
#include "LibraryStatisticsTally.h"

#include "core/librarywindow/LibraryRecord.h"

#include <algorithm>
#include <limits>

namespace kestrum {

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

// Takes the list by value, so the tally's own order is untouched. The stable sort keeps ties in
// order of first appearance: A 2, B 3, C 2 becomes B, A, C.
QList<StatNameRow> byCount(QList<StatNameRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StatNameRow& a, const StatNameRow& b) { return a.count > b.count; });
    return rows;
}

// Expects rows already sorted by byCount, where the first has the largest count.
qint64 maximumOf(const QList<StatNameRow>& rows)
{
    return rows.isEmpty() ? 1 : std::max<qint64>(1, rows.first().count);
}

} // namespace

void LibraryStatisticsTally::Counted::add(const QString& name)
{
    const auto it = index.constFind(name);
    if (it == index.constEnd()) {
        // The index stores the name's position in rows, taken before the append. Positions stay
        // valid because rows only grow and are never reordered here.
        index.insert(name, rows.size());
        rows.append(StatNameRow{name, 1});
    } else {
        ++rows[*it].count;
    }
}

void LibraryStatisticsTally::add(const PromptStatRow& row)
{
    add(row.imageFilePath.has_value(), row.isFavorite, row.isArchived, row.clickCount, row.rating,
        promptCaptureTypeFromRaw(row.captureTypeRaw).value_or(PromptCaptureType::text), row.category, row.sourceApp,
        row.createdAt);
}

void LibraryStatisticsTally::add(const LibraryRecord& row)
{
    // An unknown stored type is already text in the row, as it counts here.
    add(row.imageFilePath.has_value(), row.isFavorite, row.isArchived, row.clickCount, row.rating, row.captureType,
        row.category, row.sourceApp, row.createdAt);
}

void LibraryStatisticsTally::add(bool hasImagePath, bool isFavorite, bool isArchived, qint64 clickCount,
                                 qint64 rating, PromptCaptureType type, const QString& category,
                                 const QString& sourceApp, const QDateTime& createdAt)
{
    ++m_count;
    LibraryStatistics& s = m_partial;
    if (hasImagePath)
        ++s.withScreenshotCount;
    if (isFavorite && !isArchived)
        ++s.favoriteCount;
    s.totalUses = addSaturated(s.totalUses, clickCount);
    // The enum value is the array index, so a new capture type needs a larger m_typeCount.
    ++m_typeCount[static_cast<int>(type)];
    m_categories.add(category);
    // Compared exactly, letter case included. Skipped prompts still count in every other figure,
    // so source counts can add up to less than promptCount.
    if (sourceApp != QLatin1String("Unknown"))
        m_sources.add(sourceApp);
    // Unrated prompts stay out of both sum and divisor: ratings 5, 4 and 0 give 9 / 2 = 4.5.
    if (rating > 0) {
        m_ratingSum = addSaturated(m_ratingSum, rating);
        ++m_rated;
    }
    if (!s.oldest || createdAt < *s.oldest)
        s.oldest = createdAt;
    if (!s.newest || createdAt > *s.newest)
        s.newest = createdAt;
}

LibraryStatistics LibraryStatisticsTally::result() const
{
    LibraryStatistics s = m_partial;
    s.promptCount = m_count;
    // Types without prompts get a row with 0 too, so the list has the same rows for any library.
    for (PromptCaptureType type : allPromptCaptureTypes) {
        const qint64 count = m_typeCount[static_cast<int>(type)];
        s.typeCounts.append(StatTypeRow{type, count});
        s.maxTypeCount = std::max(s.maxTypeCount, count);
    }
    s.categoryCounts = byCount(m_categories.rows);
    s.sourceCounts = byCount(m_sources.rows);
    s.totalCategories = s.categoryCounts.size();
    s.maxCategoryCount = maximumOf(s.categoryCounts);
    s.maxSourceCount = maximumOf(s.sourceCounts);
    if (m_rated > 0)
        s.averageRating = static_cast<double>(m_ratingSum) / static_cast<double>(m_rated);
    return s;
}

} // namespace kestrum
