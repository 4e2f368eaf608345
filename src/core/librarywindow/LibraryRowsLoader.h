#pragma once

#include "LibraryLists.h"
#include "LibraryRecord.h"
#include "LibraryRowKeys.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

namespace kestrum {

// The window's rows of the whole library, as the store was at one write
// serial (LibraryRowsQuery).
struct LibraryRowsRead {
    qint64 serial = 0;
    QString language; // the interface language the rows were made for
    QList<LibraryRecord> rows;
    QList<std::pair<QUuid, QByteArray>> annotations;
    QList<LibraryLists::Named> tagStats; // LibraryLists::tagStats(rows)
    QHash<QUuid, qsizetype> positions;   // positionsOf(rows)
    std::optional<LibraryRowKeys> keys;  // LibraryRowKeys(rows)

    // Each row's index by its prompt's id.
    static QHash<QUuid, qsizetype> positionsOf(const QList<LibraryRecord>& rows);
};

// How many parts of rowids the prompts and their tag records are read in,
// each part on a connection and a thread of its own.
struct LibraryRowsSplit {
    int promptParts = 1;
    int tagParts = 1;

    // For a machine that runs `threads` threads at once.
    static LibraryRowsSplit forThreads(int threads);
    bool operator==(const LibraryRowsSplit&) const = default;
};

// Reads the window's rows on connections of its own and makes the tag
// statistics from them, so a large library can be opened off the main
// thread. The prompts and their tag records are read at the same time, in
// parts by rowid, each part on its own read-only connection; when a write
// lands between the connections' first reads, they differ in the store's
// write serial and all are read again (after a few tries, on one connection).
class LibraryRowsLoader {
public:
    LibraryRowsLoader() = delete;

    // Nothing when the store file cannot be opened or read.
    static std::optional<LibraryRowsRead> load(const QString& storePath, const QString& language);
    // The same in the parts given, running `betweenSnapshots` on the calling
    // thread after the first connection has fixed its state of the store and
    // before the others fix their own: a test writes there.
    static std::optional<LibraryRowsRead> loadWith(const QString& storePath, const QString& language,
                                                   const std::function<void()>& betweenSnapshots,
                                                   LibraryRowsSplit split);
};

} // namespace kestrum
