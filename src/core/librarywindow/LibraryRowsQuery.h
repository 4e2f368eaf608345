#pragma once

#include "LibraryRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace kestrum {

class Database;

// The window's rows read straight from the store: only the columns the rows
// show, sort and search, one pass over the prompts and one over their tag
// records, and each distinct tag record text localized once. Gives the same
// rows as LibraryRows over ModelContext::fetchAllPrompts(), without making a
// whole record (tag ids, dates, versions) of every prompt first.
// Fixed SQL only; nothing is bound from outside. Any thread, on a connection
// of that thread.
class LibraryRowsQuery {
public:
    struct Result {
        QList<LibraryRecord> rows; // in store order
        // The annotation data of the prompts that have it, in store order.
        QList<std::pair<QUuid, QByteArray>> annotations;
    };

    // Both reads in one read transaction (a savepoint, so also inside a
    // transaction of the caller). Nothing, with `error` set, when a read fails.
    static std::optional<Result> read(Database& db, const QString& language, QString* error = nullptr);
};

} // namespace kestrum
