#pragma once

#include "LibraryQuery.h"
#include "LibraryRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

class Database;

// The start of the window's list, read before the whole library is: the
// prompts that come first in the sort order, as rows, and the list
// LibraryQuery makes of them. Every prompt left out comes after every prompt
// read in that order, so `displayed` is exactly the start of the list the
// whole library gives for the same state of the store and query; later rows
// only add to its end.
struct LibraryFirstPage {
    // How many prompts of the sort order are read (more when the last ties
    // with others), and the most read when ties go on: past it there is no
    // first page.
    static constexpr qsizetype kCandidates = 96;
    static constexpr qsizetype kMostCandidates = 4000;

    qint64 serial = 0;
    QString language;
    LibraryQueryState state;
    QList<LibraryRecord> rows; // in store order
    QList<qsizetype> displayed; // positions in `rows`, in display order
    QHash<QUuid, qsizetype> positions;

    // On a connection of its own (any thread). Nothing when the store cannot
    // be read, the query searches (the list then depends on the file texts),
    // or more than `most` prompts tie at the end of the sort order's start.
    static std::optional<LibraryFirstPage> read(const QString& storePath, const QString& language,
                                                const LibraryQueryState& state, qsizetype candidates = kCandidates,
                                                qsizetype most = kMostCandidates);
    // The same on `db`, inside a read transaction the caller holds.
    static std::optional<LibraryFirstPage> readFrom(Database& db, qint64 serial, const QString& language,
                                                    const LibraryQueryState& state, qsizetype candidates,
                                                    qsizetype most);
};

} // namespace kestrum
