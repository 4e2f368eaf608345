#pragma once

#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrum {

class Database;

// Holds back every change to one store file while its integrity check runs
// after the launch, so that a damaged store is refused before anything is
// written to it, without the check delaying the tray icon.
//
// Connections of this process to the file are guarded (guard()): a statement
// that would change the file waits, when it is prepared, until the check has
// spoken; on a sound store it then runs as usual, on a damaged one (or an
// unchecked one) it is refused. Reads never wait. Any thread; the gate of a
// file lives as long as the process, so a guarded connection never outlives it.
class StoreWriteGate {
public:
    enum class Verdict { pending, sound, refused };

    // The gate of the file at `path` (created pending on the first call).
    static StoreWriteGate& forFile(const QString& path);
    // The gate of the file, if one was made and it still holds writes back
    // (pending or refused); null otherwise.
    static StoreWriteGate* holding(const QString& path);

    // Makes `db`'s statements that change the store pass through this gate.
    void guard(Database& db);

    // A new check begins: writes are held again until it settles.
    void arm();
    // Ends the wait of every held statement.
    void settle(Verdict verdict);
    Verdict verdict() const;
    // Blocks while pending.
    Verdict waitForVerdict() const;
    // Statements waiting for the verdict now.
    int waiting() const;

    // Whether an action SQLite's authorizer reports (its code, its two
    // arguments and the database's name) changes the database file.
    static bool changesStore(int action, const char* first, const char* second, const char* database);

private:
    StoreWriteGate() = default;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_settled;
    Verdict m_verdict = Verdict::pending;
    mutable int m_waiting = 0;
};

} // namespace kestrum
