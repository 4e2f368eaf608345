#include "LibraryRowsLoader.h"

#include "LibraryRows.h"
#include "core/store/StoreReader.h"

namespace kestrum {

std::optional<LibraryRowsRead> LibraryRowsLoader::load(const QString& storePath, const QString& language)
{
    std::optional<LibraryRowsRead> read;
    {
        std::unique_ptr<StoreReader> reader = StoreReader::open(storePath);
        if (!reader)
            return std::nullopt;
        // The serial and the records in one read transaction: the serial
        // names exactly what was read.
        const std::optional<qint64> serial = reader->context().writeSerial();
        std::optional<QList<PromptItem>> prompts = serial ? reader->context().fetchAllPrompts() : std::nullopt;
        if (!prompts)
            return std::nullopt;
        read = LibraryRowsRead{*serial, language, std::move(*prompts), {}, {}};
    }
    read->rows = LibraryRows(language).rows(read->prompts);
    read->tagStats = LibraryLists::tagStats(read->rows);
    return read;
}

} // namespace kestrum
