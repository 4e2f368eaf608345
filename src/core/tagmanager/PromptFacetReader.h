#pragma once

#include "TagListQuery.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace kestrum {

class Database;

// The distinct non-empty sources and categories of the prompts the filter
// menus list: not archived, not screenshots, not from "Unknown". In the
// order first met; two values equal as stored bytes are one.
struct PromptMenuValues {
    QStringList sources;
    QStringList categories;
};

// What the tags window's filters need of the prompts, each with one narrow
// query: holding a record per prompt costs far more at 100k prompts than
// asking the store for the few values or ids wanted.
class PromptFacetReader {
public:
    PromptFacetReader() = delete;

    // Nothing (with the reason in `error`) when the store cannot be read.
    static std::optional<PromptMenuValues> readMenuValues(Database& db, QString* error = nullptr);
    // Ids of the prompts matching every prompt filter of `query` (values
    // compared exactly); every prompt when it sets none.
    static std::optional<QSet<QUuid>> readMatchingIds(Database& db, const TagListQuery& query,
                                                      QString* error = nullptr);
};

} // namespace kestrum
