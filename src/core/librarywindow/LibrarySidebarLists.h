#pragma once

#include "LibraryListCounts.h"
#include "LibraryLists.h"
#include "LibraryStoreRows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kestrum {

class UserDefaults;
struct LibraryPreparedLists;

// The sidebar's lists (categories, sources, tag statistics) and the counts
// they and the toolbar's lists are made of. Each is made on first use after
// the rows change wholesale; a change of a few rows moves the counts in
// place.
class LibrarySidebarLists {
public:
    LibrarySidebarLists(const LibraryStoreRows& rows, UserDefaults& defaults);

    // The rows changed wholesale; `tagStats` when their read made them.
    void reset(std::optional<QList<LibraryLists::Named>> tagStats = std::nullopt);
    // The rows as they were out of the counts, as they are in.
    void rowsChanged(const LibraryStoreRows::Change& change);
    // The user's own categories or sources changed.
    void manualListsChanged();
    // Lists made off the main thread for the rows as they are, with these
    // user's own categories and sources; counts made here meanwhile stay.
    void take(LibraryPreparedLists& lists, const QSet<QString>& manualCategories, const QSet<QString>& manualSources);

    // Counted from the rows on first use.
    LibraryListCounts& counts() const;
    const QList<LibraryLists::Named>& categories() const;
    const QList<LibraryLists::Named>& sources() const;
    const QList<LibraryLists::Named>& tagStats() const;

private:
    template<typename FromCounts, typename FromRows>
    const QList<LibraryLists::Named>& made(std::optional<QList<LibraryLists::Named>>& list, const QSet<QString>& manual,
                                           FromCounts fromCounts, FromRows fromRows) const;

    const LibraryStoreRows& m_rows;
    UserDefaults& m_defaults;
    mutable std::optional<QList<LibraryLists::Named>> m_categories;
    mutable std::optional<QList<LibraryLists::Named>> m_sources;
    mutable std::optional<QList<LibraryLists::Named>> m_tagStats;
    mutable LibraryListCounts m_counts;
};

} // namespace kestrum
