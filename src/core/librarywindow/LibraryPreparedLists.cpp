#include "LibraryPreparedLists.h"

namespace kestrum {

LibraryPreparedLists LibraryPreparedLists::make(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                                const LibrarySearchTexts& texts,
                                                const QSet<QString>& manualCategories,
                                                const QSet<QString>& manualSources)
{
    LibraryPreparedLists lists;
    lists.state = state;
    lists.displayed = lists.cache.displayed(records, state, texts);
    const QList<qsizetype> base = LibraryQuery::baseSelection(records, state);
    lists.toolbarCategories = LibraryLists::toolbarCategories(records, base);
    lists.toolbarSources = LibraryLists::toolbarSources(records, base);
    lists.categorySectionSources = LibraryLists::categorySectionSources(records, state.selection);
    lists.sourceSectionCategories = LibraryLists::sourceSectionCategories(records, state.selection);
    lists.screenshotCategories = LibraryLists::screenshotCategories(records);
    lists.screenshotSources = LibraryLists::screenshotSources(records);
    lists.categories = LibraryLists::categories(records, manualCategories);
    lists.sources = LibraryLists::sources(records, manualSources);
    lists.counts.count(records);
    lists.counts.countSelection(records, state);
    lists.counts.setTagStats(LibraryLists::tagStats(records));
    return lists;
}

bool LibraryPreparedLists::sameState(const LibraryQueryState& a, const LibraryQueryState& b)
{
    return LibraryListCache::sameBase(a, b) && a.searchText == b.searchText && a.semanticResults == b.semanticResults;
}

} // namespace kestrum
