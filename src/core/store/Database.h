#pragma once

#include "Statement.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace kestrum {

// An open SQLite connection (RAII over the C API). Not thread-safe: the store
// is used from the main thread only.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file, or creates it when `create` is set and
    // the file does not exist yet. On failure returns null and fills `error`.
    // Opening writes nothing; until checkpointOnClose(true) is called, closing
    // does not checkpoint either, so a file that fails its checks afterwards is
    // left exactly as it was.
    static std::unique_ptr<Database> open(const QString& path, bool create, QString* error);

    // How long a statement waits for another connection's write to end
    // before it fails as busy.
    static constexpr std::chrono::milliseconds kBusyTimeout{5000};

    // Runs fixed SQL text (schema, pragmas). Never pass text built from data.
    bool exec(const char* sql, QString* error = nullptr);
    // Prepares fixed SQL text with `?` placeholders for the values. Finished
    // statements are kept and handed out again for the same text, so a
    // repeated write does not parse its SQL again.
    Statement prepare(const char* sql);

    // Runs `work` inside a transaction and commits when it returns true; rolls
    // back when it returns false or throws. Nested calls become savepoints, so
    // an inner failure undoes only the inner part; the commit callback runs
    // once, after the outermost commit.
    bool transaction(const std::function<bool()>& work, QString* error = nullptr);
    bool inTransaction() const { return m_depth > 0; }
    void setCommitCallback(std::function<void()> callback);

    bool isReadOnly() const;
    qint64 changes() const;
    QString errorMessage() const;
    void checkpointOnClose(bool enabled);

    sqlite3* handle() const { return m_db; }

private:
    friend class Statement;
    explicit Database(sqlite3* db);
    bool run(const char* sql, QString* error);
    void recycle(sqlite3_stmt* stmt);

    static int waitWhileBusy(void* database, int tries);

    sqlite3* m_db = nullptr;
    // When the current wait for another connection's write began.
    std::chrono::steady_clock::time_point m_busySince;
    QHash<QByteArray, std::vector<sqlite3_stmt*>> m_idle;
    int m_depth = 0;
    std::function<void()> m_onCommit;
};

} // namespace kestrum
