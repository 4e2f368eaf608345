#pragma once

#include "TagListQuery.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

namespace kestrum {

struct LibraryRecord;

// The distinct non-empty sources and categories of the prompts the filter
// menus list: not archived, not screenshots, not from "Unknown". In the
// order first met; two values are one only when equal as stored.
struct PromptMenuValues {
    QStringList sources;
    QStringList categories;
};

// What the tags window's filters need of the prompts, taken from the
// library's shared rows: the window never reads the prompts of the store.
class TagPromptFacets {
public:
    TagPromptFacets() = delete;

    static PromptMenuValues menuValues(const QList<LibraryRecord>& rows);
    // Ids of the rows matching every prompt filter of `query` (values
    // compared exactly; a row of an unknown stored type is a text prompt,
    // as everywhere the rows are shown); every row when it sets none.
    static QSet<QUuid> matchingIds(const QList<LibraryRecord>& rows, const TagListQuery& query);
};

} // namespace kestrum
