#include "LibraryRowsLoader.h"

#include "LibraryRowsQuery.h"
#include "core/store/StoreReader.h"

namespace kestrum {

std::optional<LibraryRowsRead> LibraryRowsLoader::load(const QString& storePath, const QString& language)
{
    std::optional<LibraryRowsRead> read;
    {
        std::unique_ptr<StoreReader> reader = StoreReader::open(storePath);
        if (!reader)
            return std::nullopt;
        // The serial and the rows in one read transaction: the serial names
        // exactly what was read.
        const std::optional<qint64> serial = reader->context().writeSerial();
        std::optional<LibraryRowsQuery::Result> rows =
            serial ? LibraryRowsQuery::read(reader->database(), language) : std::nullopt;
        if (!rows)
            return std::nullopt;
        read = LibraryRowsRead{*serial, language, std::move(rows->rows), std::move(rows->annotations), {}};
    }
    read->tagStats = LibraryLists::tagStats(read->rows);
    return read;
}

} // namespace kestrum
