/*
 * Builds the opening stretch of the library list from selected rowids instead of the whole table.
 * `read` opens a connection, takes its write serial and passes both to `readFrom`, which picks
 * rowids along the sort order, loads those prompts and their tags, joins them into rows and lets
 * LibraryQuery order them. If a step fails there is no page at all, never a partial one.
 * `loadContents` comes last, because it walks the `displayed` list that `readFrom` leaves.
 */
#include "LibraryFirstPage.h"

#include "LibraryRowsLoader.h"
#include "LibraryRowsQuery.h"
#include "core/store/Database.h"
#include "core/store/StoreReader.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrum {

namespace {

// The rowids of the prompts that come first in `sort`, with every prompt tied
// with the last of them, in store order; every rowid when the store holds no
// more than `candidates`.
std::optional<std::vector<qint64>> firstRowids(Database& db, PromptSort sort, qsizetype candidates, qsizetype most)
{
    Statement st = db.prepare(LibraryFirstPage::orderSql(sort));
    // At least 1, so `last` holds the key of a row already taken before the loop compares against
    // it.
    const qsizetype wanted = std::max<qsizetype>(1, candidates);
    std::vector<qint64> rowids;
    std::pair<qint64, qint64> last;
    for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
        if (step == Statement::Step::Error)
            return std::nullopt;
        const std::pair<qint64, qint64> key{st.integer(1), st.integer(2)};
        // With 2 wanted and keys A, B, B, C, the third row still equals `last` and is taken; C
        // differs and ends the loop with three rowids. Stopping inside a tie could leave out a row
        // that belongs among those shown.
        if (qsizetype(rowids.size()) >= wanted && key != last)
            break; // past the ties of the last one wanted
        // Checked after the tie test, so exactly `most` rows are fine when the next key differs or
        // no row follows.
        if (qsizetype(rowids.size()) >= most)
            return std::nullopt;
        rowids.push_back(st.integer(0));
        last = key;
    }
    // The query gave sort order; ascending rowids restore store order, on which the breaking of
    // ties depends.
    std::sort(rowids.begin(), rowids.end());
    return rowids;
}

} // namespace

const char* LibraryFirstPage::orderSql(PromptSort sort)
{
    // The orders of PromptSort on the same columns, each along its index;
    // ties are left to LibraryQuery, which keeps store order as the whole
    // list does.
    switch (sort) {
    case PromptSort::newest:
        // The constant 0 stands in for a second key column, so firstRowids reads the same three
        // columns for each order and ties here rest on created_at alone.
        return "SELECT rowid, created_at, 0 FROM prompt_item ORDER BY created_at DESC";
    case PromptSort::oldest:
        return "SELECT rowid, created_at, 0 FROM prompt_item ORDER BY created_at ASC";
    case PromptSort::rating:
        return "SELECT rowid, created_at, rating FROM prompt_item ORDER BY rating DESC, created_at DESC";
    case PromptSort::mostUsed:
        return "SELECT rowid, created_at, click_count FROM prompt_item ORDER BY click_count DESC, created_at DESC";
    }
    // Reached only by a value outside the four cases; the nested call returns at once.
    return orderSql(PromptSort::newest);
}

std::optional<LibraryFirstPage> LibraryFirstPage::read(const QString& storePath, const QString& language,
                                                       const LibraryQueryState& state, qsizetype candidates,
                                                       qsizetype most)
{
    // Tested before the store is opened, to spare that work; `readFrom` tests again because it can
    // be called directly.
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
        // One range per rowid, since neighbours in sort order may lie far apart in the table:
        // rowid 7 asks for {6, 7}.
        std::optional<Query::Prompts> part = Query::readPrompts(db, Query::RowidRange{rowid - 1, rowid});
        if (!part)
            return std::nullopt;
        for (const LibraryRecord& row : std::as_const(part->result.rows))
            ids.append(row.id);
        parts.push_back(std::move(*part));
    }
    // Asked once for all ids gathered above, not once per prompt.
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
    // Computed from `page.rows` after the move, as the result holds positions in that list;
    // reordering the rows later would break both it and `positions`. No search texts are needed,
    // because the query has no search text.
    page.displayed = LibraryQuery::displayed(page.rows, state, {});
    page.positions = LibraryRowsRead::positionsOf(page.rows);
    return page;
}

void LibraryFirstPage::loadContents(FileStorageManager& files, qsizetype count)
{
    // Counts attempts, not successes, so unreadable files cannot make this read on down the list:
    // with a count of 12 and 2 failures, at most 10 entries are added.
    qsizetype tried = 0;
    for (qsizetype i : std::as_const(displayed)) {
        if (tried >= count)
            break;
        const LibraryRecord& row = rows[i];
        if (row.captureType != PromptCaptureType::text || !row.textFilePath || row.imageFilePath)
            continue;
        ++tried;
        PromptCardContent content = PromptCardContent::load(files, row.textFilePath, std::nullopt);
        if (content.text && !content.textRevision.isNull())
            contents.insert(*row.textFilePath, std::move(content));
    }
}

} // namespace kestrum
