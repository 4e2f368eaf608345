/*
 * Makes one pass over rows already in memory for each question: which values the filter menus
 * offer, and which prompts pass the filters. Nothing is kept between calls, so a result reflects
 * only the rows handed in.
 */
#include "TagPromptFacets.h"

#include "core/librarywindow/LibraryRecord.h"

namespace kestrum {

PromptMenuValues TagPromptFacets::menuValues(const QList<LibraryRecord>& rows)
{
    // A few dozen values at most, however large the library.
    QSet<QString> seenSources;
    QSet<QString> seenCategories;
    PromptMenuValues values;
    const auto add = [](QSet<QString>& seen, QStringList& list, const QString& value) {
        if (value.isEmpty() || seen.contains(value))
            return;
        seen.insert(value);
        list.append(value);
    };
    static const QString unknown = QStringLiteral("Unknown");
    for (const LibraryRecord& row : rows) {
        // A row skipped here gives neither value, so a category found only on "Unknown" rows stays
        // out of the menu.
        if (!row.isLive() || row.sourceApp == unknown)
            continue;
        add(seenSources, values.sources, row.sourceApp);
        add(seenCategories, values.categories, row.category);
    }
    return values;
}

QSet<QUuid> TagPromptFacets::matchingIds(const QList<LibraryRecord>& rows, const TagListQuery& query)
{
    // Empty both when no type is asked for and when the raw value is not recognized; the next
    // check tells the two apart, else an unrecognized type would let every row pass.
    const std::optional<PromptCaptureType> type =
        query.filterPromptTypeRaw ? promptCaptureTypeFromRaw(*query.filterPromptTypeRaw) : std::nullopt;
    QSet<QUuid> ids;
    // A type no prompt can have matches none.
    if (query.filterPromptTypeRaw && !type)
        return ids;
    for (const LibraryRecord& row : rows) {
        if (query.filterSource && row.sourceApp != *query.filterSource)
            continue;
        if (query.filterCategory && row.category != *query.filterCategory)
            continue;
        if (type && row.captureType != *type)
            continue;
        ids.insert(row.id);
    }
    return ids;
}

} // namespace kestrum
