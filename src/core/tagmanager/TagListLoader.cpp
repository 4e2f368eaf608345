#include "TagListLoader.h"

#include "core/store/Database.h"
#include "core/store/ModelContext.h"

#include <sqlite3.h>

namespace kestrum {

std::optional<TagListLoad> TagListLoader::load(const TagListRequest& request)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(request.storePath, false, &error);
    if (!db || !db->exec("PRAGMA query_only = 1") || !db->exec("BEGIN"))
        return std::nullopt;
    std::optional<TagListLoad> load;
    {
        ModelContext context(*db);
        TagListSource source(context, request.languageCode);
        std::optional<TagFilterOptions> options = source.filterOptions(request.manualSourcesData);
        std::optional<QList<TagEntry>> entries = options ? source.entries(request.query) : std::nullopt;
        std::optional<TagListSource::Read> read = entries ? source.takeRead() : std::nullopt;
        if (read)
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
