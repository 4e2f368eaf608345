#pragma once

#include "core/store/PromptItem.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace kestrum {

class Database;

// The part of the store the capture index reads, and nothing more: per
// prompt the fields its tag statistics and text index look at (id, category,
// capture type, archived, creation time, text file, the tag lines when there
// is no tag relation) with the name and translations of each linked tag
// record, and the prompt's place in the store. Every other field keeps its
// default. Used on the thread that owns `db`.
class IndexedPromptRows {
public:
    struct Row {
        PromptItem prompt;
        qint64 order = 0; // the store's insertion order (rowid)
    };

    // Every prompt, in store order; nothing when the read fails. Tag records
    // of one name and translations share their decoded translations.
    static std::optional<QList<Row>> readAll(Database& db);
    // One prompt; an empty inner value when it is not stored, nothing when
    // the read fails.
    static std::optional<std::optional<Row>> readOne(Database& db, const QUuid& id);
};

} // namespace kestrum
