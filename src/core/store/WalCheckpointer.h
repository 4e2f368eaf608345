#pragma once

#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

struct sqlite3;

namespace kestrum {

class Database;

// Copies the store's write-ahead log back into the store file on a worker
// thread with a connection of its own, instead of inside a commit on the
// main thread (SQLite's automatic checkpoint: some 15 ms of processor time
// plus a sync to disk every thousand pages, and far more after a long read
// held the log back). Passive checkpoints only: they never wait for readers
// or writers and leave the log's contents, so other connections see no
// change of the data. Made and destroyed on the thread of `db`.
class WalCheckpointer {
public:
    WalCheckpointer(Database& db, const QString& path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Checkpoints run so far (tests).
    int checkpoints() const { return m_checkpoints.load(); }

    // The log size, in pages, from which a commit asks for a checkpoint
    // (SQLite's own default).
    static constexpr int kPages = 1000;

    // Another connection to the store at `path` (a worker's) hands the
    // checkpoints its commits ask for to the checkpointer of that store
    // while there is one, instead of copying the log inside its commit: a
    // large write then ends once its pages are in the log. Without one, it
    // checkpoints as SQLite does by itself. Call before its first write.
    static void deferCheckpoints(Database& db, const QString& path);

private:
    static int committed(void* self, sqlite3* db, const char* name, int pages);
    static int committedElsewhere(void* store, sqlite3* db, const char* name, int pages);
    // Starts a checkpoint on the worker unless one is asked for already.
    void ask();
    void checkpoint();

    Database& m_db;
    QString m_path;
    int m_store = -1; // in the registry of checkpointers
    QThreadPool m_worker;
    std::unique_ptr<Database> m_own; // used on m_worker only
    std::atomic<bool> m_asked{false};
    std::atomic<int> m_checkpoints{0};
};

} // namespace kestrum
