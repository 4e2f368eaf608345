/*
 * Parks the preparation of writing statements on a condition variable until a verdict on their
 * store file arrives. guard() installs authorize() as the connection's SQLite authorizer; that
 * callback asks changesStore() about each reported action and sends the writing ones through
 * waitForVerdict(). Gates come from a process-wide registry with a mutex of its own, which is not
 * held while a thread waits for a verdict.
 */
#include "StoreWriteGate.h"

#include "Database.h"

#include <QFileInfo>
#include <QHash>
#include <sqlite3.h>

#include <cstring>

namespace kestrum {
namespace {

struct Registry {
    std::mutex mutex;
    QHash<QString, StoreWriteGate*> gates;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

QString keyOf(const QString& path)
{
    // canonicalFilePath() resolves symbolic links, so different paths to one file share a gate; it
    // is empty for a file that does not exist, and the absolute path stands in.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

int authorize(void* gate, int action, const char* first, const char* second, const char* database, const char*)
{
    if (!StoreWriteGate::changesStore(action, first, second, database))
        return SQLITE_OK;
    // SQLite calls this while preparing a statement, so the preparing thread blocks here and
    // settle() has to come from another one. SQLITE_DENY makes the preparation fail.
    return static_cast<StoreWriteGate*>(gate)->waitForVerdict() == StoreWriteGate::Verdict::sound ? SQLITE_OK
                                                                                                    : SQLITE_DENY;
}

bool isTemp(const char* database)
{
    return database && std::strcmp(database, "temp") == 0;
}

} // namespace

StoreWriteGate& StoreWriteGate::forFile(const QString& path)
{
    Registry& r = registry();
    const QString key = keyOf(path);
    const std::lock_guard lock(r.mutex);
    // An unknown key gets a null slot, which the assignment below fills through this reference;
    // the lock keeps other threads from rehashing the table meanwhile.
    StoreWriteGate*& gate = r.gates[key];
    // Never freed: connections keep a plain pointer to it.
    if (!gate)
        gate = new StoreWriteGate;
    return *gate;
}

StoreWriteGate* StoreWriteGate::holding(const QString& path)
{
    Registry& r = registry();
    StoreWriteGate* gate = nullptr;
    {
        const std::lock_guard lock(r.mutex);
        if (r.gates.isEmpty())
            return nullptr;
        gate = r.gates.value(keyOf(path));
    }
    return gate && gate->verdict() != Verdict::sound ? gate : nullptr;
}

void StoreWriteGate::guard(Database& db)
{
    sqlite3_set_authorizer(db.handle(), &authorize, this);
}

void StoreWriteGate::arm()
{
    const std::lock_guard lock(m_mutex);
    m_verdict = Verdict::pending;
}

void StoreWriteGate::settle(Verdict verdict)
{
    {
        const std::lock_guard lock(m_mutex);
        m_verdict = verdict;
    }
    m_settled.notify_all();
}

StoreWriteGate::Verdict StoreWriteGate::verdict() const
{
    const std::lock_guard lock(m_mutex);
    return m_verdict;
}

StoreWriteGate::Verdict StoreWriteGate::waitForVerdict() const
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    // The condition is tested again under the lock, so a thread woken by settle() goes back to
    // waiting if arm() got in first.
    m_settled.wait(lock, [this] { return m_verdict != Verdict::pending; });
    --m_waiting;
    return m_verdict;
}

int StoreWriteGate::waiting() const
{
    const std::lock_guard lock(m_mutex);
    return m_waiting;
}

bool StoreWriteGate::changesStore(int action, const char* first, const char* second, const char* database)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        // A null database name does not count as temporary, so such a change is held.
        return !isTemp(database);
    case SQLITE_ALTER_TABLE:
        // Its first argument is the database's name.
        return !isTemp(first);
    case SQLITE_PRAGMA:
        // Those that write the file; reading them or setting the
        // connection's own options does not.
        if (!first)
            return false;
        if (sqlite3_stricmp(first, "wal_checkpoint") == 0 || sqlite3_stricmp(first, "incremental_vacuum") == 0)
            return true;
        for (const char* name : {"user_version", "application_id", "schema_version", "writable_schema"}) {
            if (second && sqlite3_stricmp(first, name) == 0)
                return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kestrum
