/*
 * Opens a connection limited to queries and keeps one transaction on it until the reader is
 * destroyed.
 */
#include "StoreReader.h"

#include "Database.h"

#include <sqlite3.h>

namespace kestrum {

StoreReader::StoreReader(std::unique_ptr<Database> db)
    : m_db(std::move(db))
    , m_context(*m_db)
{
}

StoreReader::~StoreReader()
{
    m_db->exec("COMMIT");
}

std::unique_ptr<StoreReader> StoreReader::open(const QString& path)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(path, false, &error);
    // A plain BEGIN is deferred: the state seen is fixed by the first read after it, not here.
    if (!db || !db->exec("PRAGMA query_only = 1") || !db->exec("BEGIN"))
        return nullptr;
    return std::unique_ptr<StoreReader>(new StoreReader(std::move(db)));
}

QString StoreReader::pathOf(Database& db)
{
    const char* name = sqlite3_db_filename(db.handle(), "main");
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace kestrum
