#include "WalCheckpointer.h"

#include "Database.h"

#include <QLoggingCategory>
#include <sqlite3.h>

namespace kestrum {
namespace {

Q_LOGGING_CATEGORY(lcCheckpoint, "kestrum.store")

} // namespace

WalCheckpointer::WalCheckpointer(Database& db, const QString& path)
    : m_db(db)
    , m_path(path)
{
    m_worker.setObjectName(QStringLiteral("kestrum.store.checkpoint"));
    m_worker.setMaxThreadCount(1);
    // Replaces the automatic checkpoint, which is a hook of the same kind.
    sqlite3_wal_hook(m_db.handle(), &WalCheckpointer::committed, this);
}

WalCheckpointer::~WalCheckpointer()
{
    sqlite3_wal_hook(m_db.handle(), nullptr, nullptr);
    m_worker.waitForDone();
    m_own.reset();
}

int WalCheckpointer::committed(void* self, sqlite3*, const char*, int pages)
{
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    if (pages >= kPages && !checkpointer->m_asked.exchange(true))
        checkpointer->m_worker.start([checkpointer] { checkpointer->checkpoint(); });
    return SQLITE_OK;
}

void WalCheckpointer::checkpoint()
{
    if (!m_own) {
        QString error;
        m_own = Database::open(m_path, false, &error);
        // A connection finds the log only with its first read; before that a
        // checkpoint does nothing and still reports success.
        if (m_own && !m_own->exec("PRAGMA schema_version", &error))
            m_own.reset();
        if (!m_own)
            qCWarning(lcCheckpoint) << "cannot open the store for checkpoints:" << error;
    }
    if (m_own) {
        const int result =
            sqlite3_wal_checkpoint_v2(m_own->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (result == SQLITE_OK)
            ++m_checkpoints;
        else
            qCWarning(lcCheckpoint) << "checkpoint:" << sqlite3_errstr(result);
    }
    m_asked = false;
}

} // namespace kestrum
