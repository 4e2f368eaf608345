/*
 * Wraps one SQLite connection: opening it, reusing prepared statements and nesting transactions.
 * prepare() takes a statement from m_idle or compiles a new one, and recycle() puts it back there
 * under its SQL text. transaction() counts its nesting in m_depth, which decides between
 * BEGIN/COMMIT and savepoints. Busy waits go through waitWhileBusy(), which keeps its start time
 * in the object.
 */
#include "Database.h"

#include <QFile>
#include <sqlite3.h>
#include <thread>

namespace kestrum {

namespace {

// SQLite counts every allocation under one process-wide mutex unless told
// otherwise: the connections of different threads then wait on each other's
// allocations, the main thread's small reads on a worker's large one. Must
// come before SQLite is first used.
void configureSqliteOnce()
{
    // A function-local static is initialised once even when several threads open connections
    // together. SQLite refuses this setting after its initialisation; the result is ignored
    // because only speed depends on it.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(configured);
}

} // namespace

Database::Database(sqlite3* db)
    : m_db(db)
{
}

Database::~Database()
{
    // Statements go before the connection: sqlite3_close_v2() keeps a connection alive internally
    // for as long as one of its statements is not finalized.
    for (const std::vector<sqlite3_stmt*>& list : std::as_const(m_idle)) {
        for (sqlite3_stmt* stmt : list)
            sqlite3_finalize(stmt);
    }
    if (m_db)
        sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::open(const QString& path, bool create, QString* error)
{
    configureSqliteOnce();
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's lock per connection, so two threads must not use one Database at
    // the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray name = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; it is null when SQLite could not allocate it.
        if (error)
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (db)
            sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::unique_ptr<Database> database(new Database(db));
    // The handler keeps this raw address, which stays valid when the unique_ptr is moved to the
    // caller.
    sqlite3_busy_handler(db, &Database::waitWhileBusy, database.get());
    return database;
}

int Database::waitWhileBusy(void* database, int tries)
{
    // SQLite's own time-out sleeps longer at each try (1, 2, 5, 10, 15, 20 ms
    // and on): a click's write that found a worker's transaction of 20 ms
    // under way waited 33 ms. Looking again every millisecond, it waits
    // about as long as that transaction.
    auto* self = static_cast<Database*>(database);
    const auto now = std::chrono::steady_clock::now();
    // SQLite restarts `tries` at 0 for each new wait, so the clock restarts too. Returning 0 gives
    // up and the statement fails as busy.
    if (tries == 0)
        self->m_busySince = now;
    else if (now - self->m_busySince >= kBusyTimeout)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

bool Database::exec(const char* sql, QString* error)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return true;
    if (error)
        *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(message);
    return false;
}

Statement Database::prepare(const char* sql)
{
    // The key only borrows the characters of `sql` for the lookup; recycle() stores a copy of its
    // own.
    auto idle = m_idle.find(QByteArray::fromRawData(sql, qsizetype(qstrlen(sql))));
    if (idle != m_idle.end() && !idle->empty()) {
        // Taken out of the list while in use, so two live statements with the same text never
        // share bindings or a cursor.
        sqlite3_stmt* stmt = idle->back();
        idle->pop_back();
        return Statement(this, m_db, stmt, {});
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        const QString message = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                                : QStringLiteral("empty SQL statement");
        sqlite3_finalize(stmt);
        return Statement(this, m_db, nullptr, message);
    }
    return Statement(this, m_db, stmt, {});
}

void Database::recycle(sqlite3_stmt* stmt)
{
    // The reset comes first because it ends a statement still in progress, which could otherwise
    // hold its read lock while idle. Clearing the bindings keeps old values from reaching the next
    // user.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_idle[QByteArray(sqlite3_sql(stmt))].push_back(stmt);
}

bool Database::run(const char* sql, QString* error)
{
    Statement st = prepare(sql);
    if (st.run())
        return true;
    if (error)
        *error = st.errorMessage();
    return false;
}

bool Database::transaction(const std::function<bool()>& work, QString* error)
{
    // Savepoint names only need to be unique per nesting level.
    const QByteArray savepoint = "sp" + QByteArray::number(m_depth);
    const bool outermost = m_depth == 0;
    QString beginError;
    // IMMEDIATE takes the write lock here, where waiting is possible, and not at the first write
    // inside `work`. With m_depth 0 this is BEGIN; a call nested in it runs SAVEPOINT sp1, the
    // next sp2.
    if (!run(outermost ? "BEGIN IMMEDIATE" : ("SAVEPOINT " + savepoint).constData(), &beginError)) {
        if (error)
            *error = beginError;
        return false;
    }

    auto rollback = [&] {
        if (outermost) {
            run("ROLLBACK", nullptr);
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it.
            run(("ROLLBACK TO " + savepoint).constData(), nullptr);
            run(("RELEASE " + savepoint).constData(), nullptr);
        }
    };

    ++m_depth;
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        --m_depth;
        rollback();
        throw;
    }
    // Lowered before the commit, so the commit callback already sees no transaction and may start
    // one of its own.
    --m_depth;

    if (!ok) {
        rollback();
        // `error` stays untouched here: a false from `work` is the caller's own reason.
        return false;
    }
    QString commitError;
    if (!run(outermost ? "COMMIT" : ("RELEASE " + savepoint).constData(), &commitError)) {
        // A COMMIT that fails as busy leaves the transaction open, so it has to be ended
        // explicitly.
        rollback();
        if (error)
            *error = commitError;
        return false;
    }
    if (outermost && m_onCommit)
        m_onCommit();
    return true;
}

void Database::setCommitCallback(std::function<void()> callback)
{
    m_onCommit = std::move(callback);
}

bool Database::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

qint64 Database::changes() const
{
    return sqlite3_changes64(m_db);
}

QString Database::errorMessage() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

void Database::checkpointOnClose(bool enabled)
{
    // The SQLite option is worded as a prohibition, hence the inverted value.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, enabled ? 0 : 1, nullptr);
}

} // namespace kestrum
