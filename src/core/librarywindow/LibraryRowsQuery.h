#pragma once

#include "LibraryRecord.h"
#include "LibraryRows.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrum {

class Database;

// The rows of a table whose rowid is in (after, upTo].
struct LibraryRowidRange {
    qint64 after = std::numeric_limits<qint64>::min();
    qint64 upTo = std::numeric_limits<qint64>::max();
    bool isWhole() const { return *this == LibraryRowidRange{}; }
    bool operator==(const LibraryRowidRange&) const = default;
};

// The window's rows read straight from the store: only the columns the rows
// show, sort and search, one pass over the prompts and one over their tag
// records, and each distinct tag record text localized once. Gives the same
// rows as LibraryRows over ModelContext::fetchAllPrompts(), without making a
// whole record (tag ids, dates, versions) of every prompt first.
// The two passes are independent, and each can be split into parts by rowid
// range, so they can run at the same time on several connections that see the
// same state of the store, and be joined after.
// Fixed SQL; only rowid bounds are bound. Any thread, on a connection of
// that thread.
class LibraryRowsQuery {
public:
    struct Result {
        QList<LibraryRecord> rows; // in store order
        // The annotation data of the prompts that have it, in store order.
        QList<std::pair<QUuid, QByteArray>> annotations;
    };

    using RowidRange = LibraryRowidRange;
    enum class Table { prompts, tags };
    // `parts` ranges (at least one) that together cover every rowid, in
    // order, each about as wide between the table's smallest and largest
    // rowid. Any state of the store gives ranges that cover it all.
    static std::optional<std::vector<RowidRange>> split(Database& db, Table table, int parts,
                                                        QString* error = nullptr);

    // The prompt pass, or a part of it: the rows without the tags of a relation.
    struct Prompts {
        Result result;
        std::vector<QString> storage;   // per row: its tag lines, when it has no relation set
        std::vector<char> relationSet;  // per row
    };

    // The tag pass, or a part of it: the tag records linked to prompts, in
    // table order, grouped in runs of one prompt.
    struct TagRecords {
        struct Record {
            qint64 position;
            const LibraryRows::Name* name; // in `names`
        };
        struct Run {
            QUuid prompt;
            size_t begin; // into `records`
            size_t end;
        };
        std::vector<Run> runs;
        std::vector<Record> records;
        // Tag names by the record's texts; the nodes never move.
        std::unique_ptr<std::unordered_map<std::string, LibraryRows::Name>> names;
    };

    // The tags of every prompt that tag records link to, as its row shows and
    // searches them. Prompts with the same names in the same order share one
    // pair of lists.
    struct Tags {
        struct OfPrompt {
            QStringList shown;
            QStringList folded;
        };
        QHash<QUuid, size_t> indexOf; // into `listOf`
        std::vector<size_t> listOf;   // into `lists`
        std::vector<OfPrompt> lists;
    };

    // Both passes in one read transaction (a savepoint, so also inside a
    // transaction of the caller). Nothing, with `error` set, when a read fails.
    static std::optional<Result> read(Database& db, const QString& language, QString* error = nullptr);

    // Each pass or part alone; the caller holds the read transaction.
    static std::optional<Prompts> readPrompts(Database& db, const RowidRange& range = {}, QString* error = nullptr);
    static std::optional<TagRecords> readTagRecords(Database& db, const QString& language,
                                                    const RowidRange& range = {}, QString* error = nullptr);
    // The tag records of the prompts given, each prompt's in table order.
    static std::optional<TagRecords> readTagRecordsOf(Database& db, const QString& language,
                                                      const QList<QUuid>& prompts, QString* error = nullptr);
    // The tag lists of the parts of a tag pass, given in rowid order.
    static Tags tagLists(std::vector<TagRecords> parts);
    // The rows of the parts of a prompt pass (in rowid order) and the tags,
    // which must all have seen the same state of the store.
    static Result join(std::vector<Prompts> parts, Tags tags, const QString& language);
    // One part's rows with their tags, moved to `out` (as many rows as the
    // part has). Parts can be joined on several threads at once.
    static void joinInto(Prompts& part, const Tags& tags, const QString& language, LibraryRecord* out);
    // How many prompts the store holds; nothing when the read fails.
    static std::optional<qint64> promptCount(Database& db, QString* error = nullptr);
};

} // namespace kestrum
