/*
 * Computes in one pass everything the window shows for a query state, and tells whether such a
 * result still fits another state. The shown list is made through the result's own cache, so both
 * can be handed over together. The counts are filled next, because the toolbar, category and
 * source lists are derived from them.
 */
#include "LibraryPreparedLists.h"

#include <optional>

namespace kestrum {

LibraryPreparedLists LibraryPreparedLists::make(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                                const LibrarySearchTexts& texts,
                                                const QSet<QString>& manualCategories,
                                                const QSet<QString>& manualSources)
{
    LibraryPreparedLists lists;
    lists.state = state;
    lists.displayed = lists.cache.displayed(records, state, texts);
    // The counts first: the lists are made from them, and from the rows
    // only where two names are alike.
    lists.counts.count(records);
    lists.counts.countSelection(records, state);
    lists.counts.setTagStats(LibraryLists::tagStats(records));
    lists.toolbar = LibraryToolbarLists::make(lists.counts, records, state);
    // An empty optional means the counts cannot give the list, which is then made by walking the
    // records.
    std::optional<QList<LibraryLists::Named>> counted = lists.counts.categories(manualCategories);
    lists.categories = counted ? std::move(*counted) : LibraryLists::categories(records, manualCategories);
    counted = lists.counts.sources(manualSources);
    lists.sources = counted ? std::move(*counted) : LibraryLists::sources(records, manualSources);
    return lists;
}

// Compares query states only. Whether the records, search texts and hand-added names are still the
// same is for the caller to know.
bool LibraryPreparedLists::sameState(const LibraryQueryState& a, const LibraryQueryState& b)
{
    return LibraryListCache::sameBase(a, b) && a.searchText == b.searchText && a.semanticResults == b.semanticResults;
}

} // namespace kestrum
