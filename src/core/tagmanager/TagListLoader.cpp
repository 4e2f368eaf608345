#include "TagListLoader.h"

#include "core/store/StoreReader.h"

namespace kestrum {

std::optional<TagListLoad> TagListLoader::load(const TagListRequest& request)
{
    std::unique_ptr<StoreReader> reader = StoreReader::open(request.storePath);
    if (!reader)
        return std::nullopt;
    TagListSource source(reader->context(), request.languageCode);
    std::optional<QList<TagEntry>> entries = source.entries(request.query, &request.allowed);
    std::optional<TagListSource::Read> read = entries ? source.takeRead() : std::nullopt;
    if (!read)
        return std::nullopt;
    return TagListLoad{std::move(*entries), std::move(*read)};
}

} // namespace kestrum
