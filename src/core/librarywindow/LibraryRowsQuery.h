#pragma once

#include "LibraryRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

namespace kestrum {

class Database;

// The window's rows read straight from the store: only the columns the rows
// show, sort and search, one pass over the prompts and one over their tag
// records, and each distinct tag record text localized once. Gives the same
// rows as LibraryRows over ModelContext::fetchAllPrompts(), without making a
// whole record (tag ids, dates, versions) of every prompt first.
// The two passes are independent, so they can run at the same time on two
// connections that see the same state of the store, and be joined after.
// Fixed SQL only; nothing is bound from outside. Any thread, on a connection
// of that thread.
class LibraryRowsQuery {
public:
    struct Result {
        QList<LibraryRecord> rows; // in store order
        // The annotation data of the prompts that have it, in store order.
        QList<std::pair<QUuid, QByteArray>> annotations;
    };

    // The prompt pass: the rows without the tags of a relation.
    struct Prompts {
        Result result;
        std::vector<QString> storage;   // per row: its tag lines, when it has no relation set
        std::vector<char> relationSet;  // per row
    };

    // The tag pass: the tags of every prompt that tag records link to, as
    // its row shows and searches them.
    struct Tags {
        struct OfPrompt {
            QStringList shown;
            QStringList folded;
        };
        QHash<QUuid, size_t> indexOf; // into `lists`
        std::vector<OfPrompt> lists;
    };

    // Both passes in one read transaction (a savepoint, so also inside a
    // transaction of the caller). Nothing, with `error` set, when a read fails.
    static std::optional<Result> read(Database& db, const QString& language, QString* error = nullptr);

    // Each pass alone; the caller holds the read transaction.
    static std::optional<Prompts> readPrompts(Database& db, QString* error = nullptr);
    static std::optional<Tags> readTags(Database& db, const QString& language, QString* error = nullptr);
    // The rows of both passes, which must have seen the same state of the store.
    static Result join(Prompts prompts, Tags tags, const QString& language);
};

} // namespace kestrum
