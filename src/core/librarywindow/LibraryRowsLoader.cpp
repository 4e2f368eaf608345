#include "LibraryRowsLoader.h"

#include "LibraryRowsQuery.h"
#include "core/store/StoreReader.h"

#include <memory>
#include <thread>

namespace kestrum {

namespace {

// Tries at reading the two passes on two connections before reading both on one.
constexpr int kSplitReadAttempts = 3;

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

// Both passes on two connections that see the same state, at the same time.
// Nothing in `rows` when the connections saw different states.
bool readSplit(const QString& path, const QString& language, const std::function<void()>& betweenSnapshots,
               std::optional<LibraryRowsRead>& rows)
{
    std::optional<PinnedReader> forPrompts = pinnedReader(path);
    if (!forPrompts)
        return false;
    if (betweenSnapshots)
        betweenSnapshots();
    std::optional<PinnedReader> forTags = pinnedReader(path);
    if (!forTags)
        return false;
    if (forTags->serial != forPrompts->serial)
        return true;
    std::optional<LibraryRowsQuery::Tags> tags;
    // The connection moves to the worker and is used there alone.
    std::thread worker([&tags, &language, reader = std::move(forTags->reader)] {
        tags = LibraryRowsQuery::readTags(reader->database(), language);
    });
    std::optional<LibraryRowsQuery::Prompts> prompts = LibraryRowsQuery::readPrompts(forPrompts->reader->database());
    forPrompts->reader.reset();
    worker.join();
    if (!prompts || !tags)
        return false;
    LibraryRowsQuery::Result joined = LibraryRowsQuery::join(std::move(*prompts), std::move(*tags), language);
    rows = LibraryRowsRead{forPrompts->serial, language, std::move(joined.rows), std::move(joined.annotations), {}};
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
    return LibraryRowsRead{pinned->serial, language, std::move(rows->rows), std::move(rows->annotations), {}};
}

} // namespace

std::optional<LibraryRowsRead> LibraryRowsLoader::load(const QString& storePath, const QString& language)
{
    return loadWith(storePath, language, {});
}

std::optional<LibraryRowsRead> LibraryRowsLoader::loadWith(const QString& storePath, const QString& language,
                                                           const std::function<void()>& betweenSnapshots)
{
    std::optional<LibraryRowsRead> read;
    for (int attempt = 0; attempt < kSplitReadAttempts && !read; ++attempt) {
        if (!readSplit(storePath, language, betweenSnapshots, read))
            return std::nullopt;
    }
    if (!read)
        read = readOnOne(storePath, language);
    if (!read)
        return std::nullopt;
    read->tagStats = LibraryLists::tagStats(read->rows);
    return read;
}

} // namespace kestrum
