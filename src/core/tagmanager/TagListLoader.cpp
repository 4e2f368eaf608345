#include "TagListLoader.h"

#include "core/store/StoreReader.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

struct MenuRead {
    qint64 serial = 0;
    std::optional<PromptMenuValues> menu;
};

MenuRead readMenu(const QString& path)
{
    MenuRead read;
    std::unique_ptr<StoreReader> reader = StoreReader::open(path);
    if (!reader)
        return read;
    const std::optional<qint64> serial = reader->context().writeSerial();
    if (serial) {
        read.serial = *serial;
        read.menu = PromptFacetReader::readMenuValues(reader->database());
    }
    return read;
}

} // namespace

std::optional<TagListLoad> TagListLoader::load(const TagListRequest& request)
{
    // The menus' values are read beside the records, on another connection:
    // kept only when both reads saw the same write serial, read again here
    // otherwise.
    QFuture<MenuRead> menu = QtConcurrent::run(readMenu, request.storePath);
    std::unique_ptr<StoreReader> reader = StoreReader::open(request.storePath);
    if (!reader) {
        menu.waitForFinished();
        return std::nullopt;
    }
    std::optional<TagListLoad> load;
    {
        TagListSource source(reader->context(), request.languageCode);
        std::optional<QList<TagEntry>> entries = source.entries(request.query);
        MenuRead menuRead = menu.result();
        if (menuRead.menu)
            source.adoptMenu(menuRead.serial, std::move(*menuRead.menu));
        std::optional<TagFilterOptions> options =
            entries ? source.filterOptions(request.manualSourcesData) : std::nullopt;
        std::optional<TagListSource::Read> read = entries ? source.takeRead() : std::nullopt;
        if (read && options)
            load = TagListLoad{std::move(*options), std::move(*entries), std::move(*read)};
    }
    return load;
}

} // namespace kestrum
