#pragma once

#include "LibraryListCounts.h"
#include "LibraryQuery.h"
#include "LibraryRecord.h"

#include <QList>
#include <QStringList>

namespace kestrum {

// The names the toolbar's six menus offer for one state of the window's
// query, as LibraryLists makes them from the rows.
struct LibraryToolbarLists {
    QStringList categories;
    QStringList sources;
    QStringList categorySectionSources;
    QStringList sourceSectionCategories;
    QStringList screenshotCategories;
    QStringList screenshotSources;

    // From `counts`, which hold the library and the selection of `state`;
    // a list whose names have two alike is made from `records` instead.
    static LibraryToolbarLists make(const LibraryListCounts& counts, const QList<LibraryRecord>& records,
                                    const LibraryQueryState& state);

    bool operator==(const LibraryToolbarLists&) const = default;
};

} // namespace kestrum
