#include "LibraryRowsLoader.h"

#include "LibraryRowsQuery.h"
#include "core/store/StoreReader.h"

#include <QThread>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace kestrum {

namespace {

// Tries at reading the passes on several connections before reading both on one.
constexpr int kSplitReadAttempts = 3;
// More parts than this gain little: each connection reads its own pages.
constexpr int kMostParts = 6;

// A read-only connection whose read transaction has begun, and the write
// serial of the state it sees.
struct PinnedReader {
    std::unique_ptr<StoreReader> reader;
    qint64 serial = 0;
};

std::optional<PinnedReader> pinnedReader(const QString& path)
{
    std::unique_ptr<StoreReader> reader = StoreReader::open(path);
    if (!reader)
        return std::nullopt;
    // The first read of the transaction: from here on it sees this state.
    const std::optional<qint64> serial = reader->context().writeSerial();
    if (!serial)
        return std::nullopt;
    return PinnedReader{std::move(reader), *serial};
}

// Runs `work(i)` for i in [0, count) at the same time, i = 0 on this thread.
template<typename Work>
void onThreads(size_t count, const Work& work)
{
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (size_t i = 1; i < count; ++i)
        workers.emplace_back(work, i);
    if (count > 0)
        work(0);
    for (std::thread& worker : workers)
        worker.join();
}

// The parts of both passes, each on a connection of its own, at the same time.
// Nothing in `rows` when the connections saw different states.
bool readSplit(const QString& path, const QString& language, const std::function<void()>& betweenSnapshots,
               LibraryRowsSplit split, std::optional<LibraryRowsRead>& rows)
{
    using Query = LibraryRowsQuery;
    std::optional<PinnedReader> first = pinnedReader(path);
    if (!first)
        return false;
    if (betweenSnapshots)
        betweenSnapshots();
    // Any state gives ranges that cover the whole table; the first
    // connection's count holds when all connections see its state.
    Database& db = first->reader->database();
    const std::optional<std::vector<Query::RowidRange>> promptRanges =
        Query::split(db, Query::Table::prompts, std::max(1, split.promptParts));
    const std::optional<std::vector<Query::RowidRange>> tagRanges =
        Query::split(db, Query::Table::tags, std::max(1, split.tagParts));
    if (!promptRanges || !tagRanges)
        return false;
    const size_t promptParts = promptRanges->size();
    // The parts' rows are gathered into one list of this size.
    const std::optional<qint64> total = promptParts > 1 ? Query::promptCount(db) : std::optional<qint64>(0);
    if (!total)
        return false;
    const size_t parts = promptParts + tagRanges->size();
    std::vector<std::optional<PinnedReader>> readers(parts);
    readers[0] = std::move(first);
    std::vector<std::optional<Query::Prompts>> prompts(promptParts);
    std::vector<std::optional<Query::TagRecords>> tags(tagRanges->size());
    // Each part on a connection of its own, opened and used by its thread alone.
    const auto readPart = [&](size_t i) {
        if (!readers[i])
            readers[i] = pinnedReader(path);
        if (!readers[i])
            return;
        Database& own = readers[i]->reader->database();
        if (i < promptParts)
            prompts[i] = Query::readPrompts(own, (*promptRanges)[i]);
        else
            tags[i - promptParts] = Query::readTagRecords(own, language, (*tagRanges)[i - promptParts]);
        readers[i]->reader.reset(); // ends its read transaction
    };
    // Meanwhile a thread makes room for all rows (touching that much new
    // memory takes a while), so that the parts are moved in once, in place.
    QList<LibraryRecord> all;
    std::thread allocation;
    if (promptParts > 1)
        allocation = std::thread([&all, &total] {
            all.reserve(LibraryRecord::capacityFor(*total));
            all.resize(*total);
        });
    onThreads(parts, readPart);
    if (allocation.joinable())
        allocation.join();

    const qint64 serial = readers[0]->serial;
    for (const std::optional<PinnedReader>& reader : readers) {
        if (!reader)
            return false;
        if (reader->serial != serial)
            return true;
    }
    std::vector<Query::TagRecords> tagResults;
    tagResults.reserve(tags.size());
    for (std::optional<Query::TagRecords>& part : tags) {
        if (!part)
            return false;
        tagResults.push_back(std::move(*part));
    }
    qsizetype read = 0;
    for (const std::optional<Query::Prompts>& part : prompts) {
        if (!part)
            return false;
        read += part->result.rows.size();
    }
    const Query::Tags tagLists = Query::tagLists(std::move(tagResults));
    if (promptParts == 1) {
        Query::joinInto(*prompts[0], tagLists, language, nullptr);
        rows = LibraryRowsRead{serial, language, std::move(prompts[0]->result.rows),
                               std::move(prompts[0]->result.annotations), {}, {}, {}};
        return true;
    }
    if (read != all.size())
        return true; // not the state that was counted
    std::vector<qsizetype> offsets(promptParts, 0);
    for (size_t i = 1; i < promptParts; ++i)
        offsets[i] = offsets[i - 1] + prompts[i - 1]->result.rows.size();
    LibraryRecord* out = all.data();
    onThreads(promptParts, [&](size_t i) {
        Query::joinInto(*prompts[i], tagLists, language, out + offsets[i]);
        // What was moved out goes here too, not after on one thread.
        prompts[i]->result.rows = {};
        prompts[i]->storage = {};
    });
    QList<std::pair<QUuid, QByteArray>> annotations;
    for (std::optional<Query::Prompts>& part : prompts)
        annotations.append(std::move(part->result.annotations));
    rows = LibraryRowsRead{serial, language, std::move(all), std::move(annotations), {}, {}, {}};
    return true;
}

// Both passes on one connection, in one read transaction.
std::optional<LibraryRowsRead> readOnOne(const QString& path, const QString& language)
{
    std::optional<PinnedReader> pinned = pinnedReader(path);
    if (!pinned)
        return std::nullopt;
    std::optional<LibraryRowsQuery::Result> rows = LibraryRowsQuery::read(pinned->reader->database(), language);
    if (!rows)
        return std::nullopt;
    return LibraryRowsRead{pinned->serial, language, std::move(rows->rows), std::move(rows->annotations), {}, {}, {}};
}

} // namespace

QHash<QUuid, qsizetype> LibraryRowsRead::positionsOf(const QList<LibraryRecord>& rows)
{
    QHash<QUuid, qsizetype> positions;
    // Room for new prompts too: growing the table rehashes every row.
    positions.reserve(LibraryRecord::capacityFor(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        positions.insert(rows[i].id, i);
    return positions;
}

LibraryRowsSplit LibraryRowsSplit::forThreads(int threads)
{
    // Two cores read the two passes side by side, as before; more share the
    // passes out, the prompt pass taking the odd one.
    const int parts = std::clamp(threads, 2, kMostParts);
    return {(parts + 1) / 2, parts / 2};
}

std::optional<LibraryRowsRead> LibraryRowsLoader::load(const QString& storePath, const QString& language)
{
    return loadWith(storePath, language, {}, LibraryRowsSplit::forThreads(QThread::idealThreadCount()));
}

std::optional<LibraryRowsRead> LibraryRowsLoader::loadWith(const QString& storePath, const QString& language,
                                                           const std::function<void()>& betweenSnapshots,
                                                           LibraryRowsSplit split)
{
    std::optional<LibraryRowsRead> read;
    for (int attempt = 0; attempt < kSplitReadAttempts && !read; ++attempt) {
        if (!readSplit(storePath, language, betweenSnapshots, split, read))
            return std::nullopt;
    }
    if (!read)
        read = readOnOne(storePath, language);
    if (!read)
        return std::nullopt;
    read->tagStats = LibraryLists::tagStats(read->rows);
    read->positions = LibraryRowsRead::positionsOf(read->rows);
    read->keys.emplace(read->rows);
    return read;
}

} // namespace kestrum
