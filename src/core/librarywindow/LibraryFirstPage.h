#pragma once

#include "LibraryQuery.h"
#include "LibraryRecord.h"
#include "core/library/PromptCardContent.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

class Database;
class FileStorageManager;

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
    // The files of the first text prompts in display order, by path, read
    // with the page: their cards are drawn whole at once, not empty first.
    static constexpr qsizetype kPreloaded = 12;
    QHash<QString, PromptCardContent> contents;

    // On a connection of its own (any thread). Nothing when the store cannot
    // be read, the query searches (the list then depends on the file texts),
    // or more than `most` prompts tie at the end of the sort order's start.
    static std::optional<LibraryFirstPage> read(const QString& storePath, const QString& language,
                                                const LibraryQueryState& state, qsizetype candidates = kCandidates,
                                                qsizetype most = kMostCandidates);
    // The prompts in the order of `sort`: rowid, then the sort key's two
    // columns. Each order walks an index of the store.
    static const char* orderSql(PromptSort sort);
    // The same on `db`, inside a read transaction the caller holds.
    static std::optional<LibraryFirstPage> readFrom(Database& db, qint64 serial, const QString& language,
                                                    const LibraryQueryState& state, qsizetype candidates,
                                                    qsizetype most);
    // Fills `contents` for the first `count` text prompts of `displayed`
    // (any thread); a file that cannot be read is left out.
    void loadContents(FileStorageManager& files, qsizetype count = kPreloaded);
};

} // namespace kestrum
