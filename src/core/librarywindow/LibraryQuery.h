#pragma once

#include "LibraryRecord.h"
#include "core/library/LibrarySelection.h"
#include "core/library/PromptSort.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

class LibraryToolbarState;

// The window's inputs to its list of prompts.
struct LibraryQueryState {
    LibrarySelection selection;
    QString searchText; // as typed, not trimmed
    std::optional<QString> selectedCategory;
    std::optional<QString> selectedSource;
    std::optional<QString> categorySourceFilter;
    std::optional<QString> sourceCategoryFilter;
    std::optional<QString> screenshotCategoryFilter;
    std::optional<QString> screenshotSourceFilter;
    PromptSort sort = PromptSort::newest;
    QList<QUuid> semanticResults;

    // The toolbar's part of the state, with the window's own selection and
    // meaning-search results.
    static LibraryQueryState from(const LibraryToolbarState& toolbar, const LibrarySelection& selection,
                                  const QList<QUuid>& semanticResults);
};

// Search forms (LibraryText::searchForm) of each prompt's file text and of
// its screenshot annotation's search text, by prompt id.
struct LibrarySearchTexts {
    QHash<QUuid, QString> text;
    QHash<QUuid, QString> annotation;
};

// Turns the whole library into the list the window shows: the selection
// admits a base set, the toolbar's menus narrow it, the search text keeps
// the word matches (with meaning matches of the same base set behind them),
// and the sort order arranges the result stably. Results are positions in
// `records`.
//
// Tag selections match names ignoring case (the sidebar's rows carry
// lower-cased names, and every prompt its row counts must be listed), and the
// archive also lists archived screenshots, which no other view reaches.
class LibraryQuery {
public:
    static bool admits(const LibraryRecord& record, const LibraryQueryState& state);
    static QList<qsizetype> baseSelection(const QList<LibraryRecord>& records, const LibraryQueryState& state);
    // Admitted by the selection and kept by the toolbar's menus: listed
    // when the search text is empty.
    static bool listed(const LibraryRecord& record, const LibraryQueryState& state);
    static QList<qsizetype> displayed(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                      const LibrarySearchTexts& texts);
    // Whether the record matches `foldedSearch` (a search form) by its
    // title, source, tags, file text, recognised text or annotation.
    static bool matches(const LibraryRecord& record, const QString& foldedSearch, const LibrarySearchTexts& texts);
};

} // namespace kestrum
