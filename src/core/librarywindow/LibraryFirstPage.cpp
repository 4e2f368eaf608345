#include "LibraryFirstPage.h"

#include "LibraryRowsLoader.h"
#include "LibraryRowsQuery.h"
#include "core/store/Database.h"
#include "core/store/StoreReader.h"

#include <vector>

namespace kestrum {

namespace {

// Per sort order: the key of the prompt at an offset in that order, and
// every prompt whose key is that one or comes before it. The orders are
// those of PromptSort on the same columns; ties are left to LibraryQuery,
// which keeps store order as the whole list does.
struct OrderSql {
    const char* boundary;
    const char* upTo;
    bool byCount = false; // a count before the time: `upTo` takes both
};

OrderSql orderSql(PromptSort sort)
{
    switch (sort) {
    case PromptSort::newest:
        return {"SELECT created_at, 0 FROM prompt_item ORDER BY created_at DESC LIMIT 1 OFFSET ?1",
                "SELECT rowid FROM prompt_item WHERE created_at >= ?1 ORDER BY rowid"};
    case PromptSort::oldest:
        return {"SELECT created_at, 0 FROM prompt_item ORDER BY created_at ASC LIMIT 1 OFFSET ?1",
                "SELECT rowid FROM prompt_item WHERE created_at <= ?1 ORDER BY rowid"};
    case PromptSort::rating:
        return {"SELECT created_at, rating FROM prompt_item ORDER BY rating DESC, created_at DESC LIMIT 1 OFFSET ?1",
                "SELECT rowid FROM prompt_item WHERE rating > ?2 OR (rating = ?2 AND created_at >= ?1) ORDER BY rowid",
                true};
    case PromptSort::mostUsed:
        return {"SELECT created_at, click_count FROM prompt_item ORDER BY click_count DESC, created_at DESC "
                "LIMIT 1 OFFSET ?1",
                "SELECT rowid FROM prompt_item WHERE click_count > ?2 OR (click_count = ?2 AND created_at >= ?1) "
                "ORDER BY rowid",
                true};
    }
    return orderSql(PromptSort::newest);
}

// The rowids of the prompts that come first in `sort`, in store order;
// every rowid when the store holds no more than `candidates`.
std::optional<std::vector<qint64>> firstRowids(Database& db, PromptSort sort, qsizetype candidates, qsizetype most)
{
    const OrderSql sql = orderSql(sort);
    Statement boundary = db.prepare(sql.boundary);
    boundary.bind(1, qint64(std::max<qsizetype>(1, candidates) - 1));
    const Statement::Step step = boundary.step();
    if (step == Statement::Step::Error)
        return std::nullopt;
    Statement upTo = db.prepare(step == Statement::Step::Row ? sql.upTo : "SELECT rowid FROM prompt_item ORDER BY rowid");
    if (step == Statement::Step::Row) {
        upTo.bind(1, boundary.integer(0));
        if (sql.byCount)
            upTo.bind(2, boundary.integer(1));
    }
    std::vector<qint64> rowids;
    for (Statement::Step s = upTo.step(); s != Statement::Step::Done; s = upTo.step()) {
        if (s == Statement::Step::Error || qsizetype(rowids.size()) >= most)
            return std::nullopt;
        rowids.push_back(upTo.integer(0));
    }
    return rowids;
}

} // namespace

std::optional<LibraryFirstPage> LibraryFirstPage::read(const QString& storePath, const QString& language,
                                                       const LibraryQueryState& state, qsizetype candidates,
                                                       qsizetype most)
{
    if (!state.searchText.isEmpty())
        return std::nullopt;
    std::unique_ptr<StoreReader> reader = StoreReader::open(storePath);
    if (!reader)
        return std::nullopt;
    // The first read of the transaction: what follows sees this state.
    const std::optional<qint64> serial = reader->context().writeSerial();
    if (!serial)
        return std::nullopt;
    return readFrom(reader->database(), *serial, language, state, candidates, most);
}

std::optional<LibraryFirstPage> LibraryFirstPage::readFrom(Database& db, qint64 serial, const QString& language,
                                                           const LibraryQueryState& state, qsizetype candidates,
                                                           qsizetype most)
{
    using Query = LibraryRowsQuery;
    if (!state.searchText.isEmpty())
        return std::nullopt;
    const std::optional<std::vector<qint64>> rowids = firstRowids(db, state.sort, candidates, most);
    if (!rowids)
        return std::nullopt;
    std::vector<Query::Prompts> parts;
    parts.reserve(rowids->size());
    QList<QUuid> ids;
    for (qint64 rowid : *rowids) {
        std::optional<Query::Prompts> part = Query::readPrompts(db, Query::RowidRange{rowid - 1, rowid});
        if (!part)
            return std::nullopt;
        for (const LibraryRecord& row : std::as_const(part->result.rows))
            ids.append(row.id);
        parts.push_back(std::move(*part));
    }
    std::optional<Query::TagRecords> tags = Query::readTagRecordsOf(db, language, ids);
    if (!tags)
        return std::nullopt;
    std::vector<Query::TagRecords> tagParts;
    tagParts.push_back(std::move(*tags));
    Query::Result joined = Query::join(std::move(parts), Query::tagLists(std::move(tagParts)), language);

    LibraryFirstPage page;
    page.serial = serial;
    page.language = language;
    page.state = state;
    page.rows = std::move(joined.rows);
    page.displayed = LibraryQuery::displayed(page.rows, state, {});
    page.positions = LibraryRowsRead::positionsOf(page.rows);
    return page;
}

} // namespace kestrum
