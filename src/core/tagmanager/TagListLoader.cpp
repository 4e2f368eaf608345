#include "TagListLoader.h"

#include "core/store/Database.h"
#include "core/store/ModelContext.h"

#include <QtConcurrent/QtConcurrentRun>
#include <sqlite3.h>

namespace kestrum {

namespace {

std::unique_ptr<Database> openForReading(const QString& path)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(path, false, &error);
    if (!db || !db->exec("PRAGMA query_only = 1") || !db->exec("BEGIN"))
        return nullptr;
    return db;
}

struct MenuRead {
    qint64 serial = 0;
    std::optional<PromptMenuValues> menu;
};

MenuRead readMenu(const QString& path)
{
    MenuRead read;
    std::unique_ptr<Database> db = openForReading(path);
    if (!db)
        return read;
    {
        ModelContext context(*db);
        const std::optional<qint64> serial = context.writeSerial();
        if (serial) {
            read.serial = *serial;
            read.menu = PromptFacetReader::readMenuValues(*db);
        }
    }
    db->exec("COMMIT");
    return read;
}

} // namespace

std::optional<TagListLoad> TagListLoader::load(const TagListRequest& request)
{
    // The menus' values are read beside the records, on another connection:
    // kept only when both reads saw the same write serial, read again here
    // otherwise.
    QFuture<MenuRead> menu = QtConcurrent::run(readMenu, request.storePath);
    std::unique_ptr<Database> db = openForReading(request.storePath);
    if (!db) {
        menu.waitForFinished();
        return std::nullopt;
    }
    std::optional<TagListLoad> load;
    {
        ModelContext context(*db);
        TagListSource source(context, request.languageCode);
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
    db->exec("COMMIT");
    return load;
}

QString TagListLoader::storePath(Database& db)
{
    const char* name = sqlite3_db_filename(db.handle(), "main");
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace kestrum
