#include "TagListLoader.h"

#include "core/store/Database.h"
#include "core/store/StoreReader.h"

namespace kestrum {

std::optional<TagListLoad> TagListLoader::load(const TagListRequest& request)
{
    std::unique_ptr<StoreReader> reader = StoreReader::open(request.storePath);
    if (!reader)
        return std::nullopt;
    // One pass over every record: a large page cache only costs fresh
    // memory here (each page is read once).
    reader->database().exec("PRAGMA cache_size = -2048");
    TagListSource source(reader->context(), request.languageCode);
    std::optional<QList<TagEntry>> entries = source.entries(request.query, &request.allowed);
    std::optional<TagListSource::Read> read = entries ? source.takeRead() : std::nullopt;
    if (!read)
        return std::nullopt;
    return TagListLoad{std::move(*entries), std::move(*read)};
}

} // namespace kestrum
