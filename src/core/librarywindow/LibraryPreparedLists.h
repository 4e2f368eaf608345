#pragma once

#include "LibraryListCache.h"
#include "LibraryListCounts.h"
#include "LibraryLists.h"
#include "LibraryQuery.h"
#include "LibraryToolbarLists.h"

#include <QList>
#include <QSet>
#include <QString>

namespace kestrum {

// What the library window computes from a whole read of its rows for one
// state of its query: the shown list (with the list cache that made it), the
// toolbar's lists, the sidebar's categories and sources and its counts. Made off the main
// thread after the first read, so that a large library is never walked on
// the main thread while the window opens; each list is the one the window
// would make itself.
struct LibraryPreparedLists {
    LibraryQueryState state;
    LibraryListCache cache;
    QList<qsizetype> displayed;

    LibraryToolbarLists toolbar;

    QList<LibraryLists::Named> categories;
    QList<LibraryLists::Named> sources;
    // The sidebar's totals and tag statistics, and the counts later row
    // changes adjust.
    LibraryListCounts counts;

    // Reads only its arguments: safe on any thread while they stay unchanged.
    static LibraryPreparedLists make(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                     const LibrarySearchTexts& texts, const QSet<QString>& manualCategories,
                                     const QSet<QString>& manualSources);
    // Whether lists made for `a` hold for `b`.
    static bool sameState(const LibraryQueryState& a, const LibraryQueryState& b);
};

} // namespace kestrum
