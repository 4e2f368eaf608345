/*
 * Fills six menu name lists for one query state, taking each from the counts when they give an
 * answer and from the rows otherwise. Each list falls back on its own, so one result can mix both
 * origins.
 */
#include "LibraryToolbarLists.h"

#include "LibraryLists.h"

#include <optional>

namespace kestrum {

LibraryToolbarLists LibraryToolbarLists::make(const LibraryListCounts& counts, const QList<LibraryRecord>& records,
                                              const LibraryQueryState& state)
{
    // The base selection is walked only when a list needs the rows.
    std::optional<QList<qsizetype>> base;
    // The category and source fallbacks share this one walk; the returned reference points into
    // the local optional, so it must not outlive this call.
    const auto baseRows = [&]() -> const QList<qsizetype>& {
        if (!base)
            base = LibraryQuery::baseSelection(records, state);
        return *base;
    };
    // Only nullopt runs fromRows: an empty list from the counts is an answer and stays empty.
    const auto either = [](std::optional<QStringList> names, const auto& fromRows) {
        return names ? std::move(*names) : fromRows();
    };
    LibraryToolbarLists lists;
    lists.categories = either(counts.toolbarCategories(),
                              [&] { return LibraryLists::toolbarCategories(records, baseRows()); });
    lists.sources = either(counts.toolbarSources(), [&] { return LibraryLists::toolbarSources(records, baseRows()); });
    // This fallback and the next pass the selection itself, so neither triggers the base walk.
    lists.categorySectionSources = either(counts.categorySectionSources(), [&] {
        return LibraryLists::categorySectionSources(records, state.selection);
    });
    lists.sourceSectionCategories = either(counts.sourceSectionCategories(), [&] {
        return LibraryLists::sourceSectionCategories(records, state.selection);
    });
    lists.screenshotCategories = either(counts.screenshotCategories(),
                                        [&] { return LibraryLists::screenshotCategories(records); });
    lists.screenshotSources = either(counts.screenshotSources(),
                                     [&] { return LibraryLists::screenshotSources(records); });
    return lists;
}

} // namespace kestrum
