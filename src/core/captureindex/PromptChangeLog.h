#pragma once

#include <QSet>
#include <QUuid>
#include <optional>

namespace kestrum {

class Database;

// The store's log of the prompts each write touched (table prompt_change,
// filled by triggers for every connection's writes). A reader keeps the
// highest entry it has applied, its mark, and reads only what came after.
class PromptChangeLog {
public:
    struct Changes {
        QSet<QUuid> ids;
        qint64 mark = 0; // the last entry read
    };

    // The highest entry the log ever held (0 for none); nothing when there
    // is no log. Read it in the same read transaction as the library.
    static std::optional<qint64> mark(Database& db);
    // The prompts written after `mark`. Nothing when they cannot all be
    // known from the log: it is missing or unreadable, entries after `mark`
    // were deleted (or the log is not the one `mark` was taken from), or more
    // than `maxEntries` follow it.
    static std::optional<Changes> readAfter(Database& db, qint64 mark, qsizetype maxEntries);
    // Deletes the entries up to `mark`, once applied.
    static bool prune(Database& db, qint64 mark);
};

} // namespace kestrum
