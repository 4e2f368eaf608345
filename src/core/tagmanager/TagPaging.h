#pragma once

#include "core/settings/AppLanguage.h"

#include <QList>
#include <QString>

namespace kestrum {

// The page arithmetic of the tags window (100 entries a page) and its footer
// count.
class TagPaging {
public:
    TagPaging() = delete;

    static constexpr int kPageSize = 100;
    // Stands for hidden pages in visiblePageRange.
    static constexpr int kGap = -1;

    // At least 1.
    static int totalPages(qsizetype entryCount, int pageSize = kPageSize);
    // [first, first + count) of the entries on `page`; count 0 past the end.
    static qsizetype pageStart(int page, int pageSize = kPageSize);
    static qsizetype pageLength(qsizetype entryCount, int page, int pageSize = kPageSize);
    // Page indices (0-based) and gaps as the page bar shows them: every page
    // below 8 pages; else the first four, the two ends with the neighbours of
    // the current page, or the last four, with a gap where pages are hidden.
    static QList<int> visiblePageRange(int totalPages, int currentPage);

    // "n tags found" while a search or a filter is in force (always English),
    // else n and the "tags" text of `language`; n grouped in the language's
    // number format.
    static QString countText(qsizetype entryCount, bool searchOrFilters, AppLanguage language);
};

} // namespace kestrum
