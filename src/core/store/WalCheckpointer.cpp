#include "WalCheckpointer.h"

#include "Database.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <sqlite3.h>

namespace kestrum {
namespace {

Q_LOGGING_CATEGORY(lcCheckpoint, "kestrum.store")

// The checkpointer of each store, by a number per store file: a connection's
// hook holds the number, which outlives any checkpointer.
struct CheckpointerRegistry {
    QMutex mutex;
    QHash<QString, int> numbers;
    QHash<int, WalCheckpointer*> checkpointers;

    int numberOf(const QString& path)
    {
        const QFileInfo info(path);
        const QString key = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        QMutexLocker lock(&mutex);
        const auto known = numbers.constFind(key);
        if (known != numbers.cend())
            return *known;
        const int number = int(numbers.size());
        numbers.insert(key, number);
        return number;
    }
};

CheckpointerRegistry& checkpointerRegistry()
{
    // Never destroyed: a store held until the process exits (the
    // application's shared one) takes its checkpointer out of here after
    // the statics of this file would have gone.
    static auto* instance = new CheckpointerRegistry;
    return *instance;
}

} // namespace

WalCheckpointer::WalCheckpointer(Database& db, const QString& path)
    : m_db(db)
    , m_path(path)
{
    m_worker.setObjectName(QStringLiteral("kestrum.store.checkpoint"));
    m_worker.setMaxThreadCount(1);
    // Replaces the automatic checkpoint, which is a hook of the same kind.
    sqlite3_wal_hook(m_db.handle(), &WalCheckpointer::committed, this);
    m_store = checkpointerRegistry().numberOf(path);
    QMutexLocker lock(&checkpointerRegistry().mutex);
    checkpointerRegistry().checkpointers.insert(m_store, this);
}

WalCheckpointer::~WalCheckpointer()
{
    {
        // Hooks of other connections ask only under the lock: none does
        // after this.
        QMutexLocker lock(&checkpointerRegistry().mutex);
        if (checkpointerRegistry().checkpointers.value(m_store) == this)
            checkpointerRegistry().checkpointers.remove(m_store);
    }
    sqlite3_wal_hook(m_db.handle(), nullptr, nullptr);
    m_worker.waitForDone();
    m_own.reset();
}

void WalCheckpointer::deferCheckpoints(Database& db, const QString& path)
{
    const int store = checkpointerRegistry().numberOf(path);
    sqlite3_wal_hook(db.handle(), &WalCheckpointer::committedElsewhere,
                     reinterpret_cast<void*>(static_cast<quintptr>(store)));
}

int WalCheckpointer::committed(void* self, sqlite3*, const char*, int pages)
{
    if (pages >= kPages)
        static_cast<WalCheckpointer*>(self)->ask();
    return SQLITE_OK;
}

int WalCheckpointer::committedElsewhere(void* store, sqlite3* db, const char* name, int pages)
{
    if (pages < kPages)
        return SQLITE_OK;
    {
        QMutexLocker lock(&checkpointerRegistry().mutex);
        if (WalCheckpointer* checkpointer =
                checkpointerRegistry().checkpointers.value(int(reinterpret_cast<quintptr>(store)), nullptr)) {
            checkpointer->ask();
            return SQLITE_OK;
        }
    }
    // What the automatic checkpoint does.
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

void WalCheckpointer::ask()
{
    if (!m_asked.exchange(true))
        m_worker.start([this] { checkpoint(); });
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
