#include "TagListLoader.h"

#include "core/store/StoreReader.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

struct FacetRead {
    qint64 serial = 0;
    std::optional<QList<PromptFacet>> prompts;
};

FacetRead readFacets(const QString& path)
{
    FacetRead read;
    std::unique_ptr<StoreReader> reader = StoreReader::open(path);
    if (!reader)
        return read;
    const std::optional<qint64> serial = reader->context().writeSerial();
    if (serial) {
        read.serial = *serial;
        read.prompts = PromptFacetReader::readAll(reader->database());
    }
    return read;
}

} // namespace

std::optional<TagListLoad> TagListLoader::load(const TagListRequest& request)
{
    // The prompts' facets are read beside the records, on another connection:
    // kept only when both reads saw the same write serial, read again here
    // otherwise.
    QFuture<FacetRead> facets;
    if (!request.query.hasPromptFilter())
        facets = QtConcurrent::run(readFacets, request.storePath);
    std::unique_ptr<StoreReader> reader = StoreReader::open(request.storePath);
    if (!reader) {
        facets.waitForFinished();
        return std::nullopt;
    }
    std::optional<TagListLoad> load;
    {
        TagListSource source(reader->context(), request.languageCode);
        std::optional<QList<TagEntry>> entries = source.entries(request.query);
        if (facets.isValid()) {
            FacetRead read = facets.result();
            if (read.prompts)
                source.adoptPrompts(read.serial, std::move(*read.prompts));
        }
        std::optional<TagFilterOptions> options =
            entries ? source.filterOptions(request.manualSourcesData) : std::nullopt;
        std::optional<TagListSource::Read> read = entries ? source.takeRead() : std::nullopt;
        if (read && options)
            load = TagListLoad{std::move(*options), std::move(*entries), std::move(*read)};
    }
    return load;
}

} // namespace kestrum
