#pragma once

#include "ModelContext.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>

namespace kestrum {

class Database;
class WalCheckpointer;

// The persistent store of the process: one SQLite file holding the prompts,
// their tag records and versions. Opening checks the file (a file that is not
// SQLite or is damaged is refused and left exactly as it was; nothing is ever
// re-created over it), turns on WAL and foreign keys and applies the schema
// migrations. A store that is missing, 0 bytes or without tables while the
// data folder beside it holds prompt files is refused the same way: that
// library's records are lost or elsewhere, and a new empty store would make
// its files look unowned. Records are read and written through mainContext() on the main
// thread; changed() follows every commit, which is how views learn of saves
// made elsewhere (a capture, a migration).
class AppModelContainer : public QObject {
    Q_OBJECT
public:
    ~AppModelContainer() override;

    // When the whole file is read through for damage. `afterOpen` applies to
    // a store already in WAL mode at the current schema, whose opening writes
    // nothing: it opens at once and the check runs on a worker; until it has
    // passed, every statement of this process that would change the file
    // waits (StoreWriteGate), and on a damaged store they are refused and
    // damaged() follows. Any other store is checked before open() returns.
    enum class IntegrityCheck { beforeOpen, afterOpen };

    // Opens (or creates, folder 0700 and file 0600) the store at `path`.
    // On failure returns null with the reason in `error`.
    static std::unique_ptr<AppModelContainer> open(const QString& path, QString* error,
                                                   IntegrityCheck check = IntegrityCheck::beforeOpen);

    // The process-wide store at DataLocations::storeFile(), opened on the
    // first call, checked after opening. Returns null with the reason when it cannot be opened; the
    // launch code then ends the process with failureMessage(error).
    static AppModelContainer* openShared(QString* error);
    // The process-wide store; opens it if needed. When it cannot be opened the
    // process ends here with failureMessage() on stderr and exit code 1.
    static AppModelContainer& shared();

    // "Failed to initialize ModelContainer: " followed by the error.
    static QString failureMessage(const QString& error);

    QString path() const { return m_path; }
    // Whether this open made the store's tables (a new library): nothing
    // judged against its records at this launch may remove files.
    bool createdAtOpen() const { return m_createdAtOpen; }
    ModelContext& mainContext() { return *m_context; }
    const WalCheckpointer& checkpointer() const { return *m_checkpointer; }

    // A connection of its own to the store at `path()`, set up as the main one
    // (foreign keys, journal), for one worker thread that writes a large
    // change without holding the main thread. Its commits do not emit
    // changed(): the owner calls announceWrite() on the main thread after.
    // Null with the reason when the store cannot be opened again.
    static std::unique_ptr<Database> openConnection(const QString& path, QString* error);
    // Tells the views of a commit made on another connection. Main thread.
    void announceWrite();

    // Whether the check has passed (at once for a store checked before opening).
    bool integrityConfirmed() const;

signals:
    // After every committed write (once per outermost transaction).
    void changed();
    // The check after opening found the store damaged (or could not read it);
    // nothing was written to it. `error` is worded as open()'s.
    void damaged(const QString& error);

private:
    AppModelContainer(std::unique_ptr<Database> db, const QString& path, bool createdAtOpen);
    void checkInBackground(QStringList createdSideFiles);

    std::unique_ptr<Database> m_db;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
    std::unique_ptr<ModelContext> m_context;
    QString m_path;
    bool m_createdAtOpen = false;
    bool m_checkedBeforeOpen = true;
    // The check after opening: its thread, the request to end it early, and
    // the side files this open made (removed again if the store is refused).
    QThreadPool m_checker;
    std::shared_ptr<std::atomic<bool>> m_stopCheck = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> m_refused = std::make_shared<std::atomic<bool>>(false);
    QStringList m_createdSideFiles;
};

} // namespace kestrum
