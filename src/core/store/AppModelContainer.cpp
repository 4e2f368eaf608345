#include "AppModelContainer.h"

#include "DataLocations.h"
#include "Database.h"
#include "PrivateFiles.h"
#include "PromptFileNames.h"
#include "StoreSchema.h"
#include "StoreWriteGate.h"
#include "WalCheckpointer.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace kestrum {
namespace {

// Reads every page once, so a damaged file is refused before anything is
// written to it.
bool checkIntegrity(Database& db, QString* error)
{
    Statement st = db.prepare("PRAGMA quick_check");
    if (st.step() != Statement::Step::Row) {
        *error = st.errorMessage();
        return false;
    }
    const QString verdict = st.text(0).replace(QLatin1Char('\n'), QLatin1String("; "));
    if (verdict != QLatin1String("ok")) {
        *error = QStringLiteral("database disk image is malformed (%1)").arg(verdict.left(200));
        return false;
    }
    return true;
}

bool configure(Database& db, QString* error)
{
    if (db.isReadOnly()) {
        *error = QStringLiteral("the store file is read-only");
        return false;
    }
    if (!db.exec("PRAGMA foreign_keys = ON", error))
        return false;
    Statement wal = db.prepare("PRAGMA journal_mode = WAL");
    if (wal.step() != Statement::Step::Row || wal.text(0) != QLatin1String("wal")) {
        *error = wal.errorMessage().isEmpty() ? QStringLiteral("cannot switch the store to WAL mode")
                                              : wal.errorMessage();
        return false;
    }
    // With WAL, NORMAL never corrupts the store; only the last commits before
    // a power loss can be lost, and each save no longer waits for a disk sync.
    if (!db.exec("PRAGMA synchronous = NORMAL", error))
        return false;
    // Savepoint journals of grouped writes stay in memory, and a larger page
    // cache keeps the id indexes of a big library from being re-read.
    return db.exec("PRAGMA temp_store = MEMORY; PRAGMA cache_size = -32768", error);
}

// A store whose side files cannot be written reads fine and fails every
// save; taking the write lock finds that out at launch.
bool probeWrite(Database& db, QString* error)
{
    if (!db.exec("BEGIN IMMEDIATE", error)) {
        *error = QStringLiteral("the store cannot be written: %1").arg(*error);
        return false;
    }
    return db.exec("ROLLBACK", error);
}

// The -wal and -shm files beside a store, and which of them existed before.
class StoreSideFiles {
public:
    explicit StoreSideFiles(const QString& path)
        : m_paths{path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}
    {
        for (const QString& side : m_paths)
            m_existed.append(QFileInfo(side).exists() || QFileInfo(side).isSymLink());
    }

    QStringList created() const
    {
        QStringList paths;
        for (qsizetype i = 0; i < m_paths.size(); ++i) {
            if (!m_existed[i])
                paths.append(m_paths[i]);
        }
        return paths;
    }

    void removeCreated() const
    {
        for (const QString& path : created())
            QFile::remove(path);
    }

private:
    QStringList m_paths;
    QList<bool> m_existed;
};

// Stops at the first prompt file: a large folder is not listed in full.
bool holdsPromptFiles(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (PromptFileNames::isPromptFileName(it.fileName()))
            return true;
    }
    return false;
}

// Opening a WAL store at the current schema writes nothing to it, so its
// check can wait until after the launch.
bool checkableAfterOpen(Database& db)
{
    Statement mode = db.prepare("PRAGMA journal_mode");
    if (mode.step() != Statement::Step::Row || mode.text(0) != QLatin1String("wal"))
        return false;
    QString ignored;
    return StoreSchema::currentVersion(db, &ignored) == StoreSchema::latestVersion();
}

int stopRequested(void* stop)
{
    return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

QString lostStoreReason(const QString& path)
{
    return QStringLiteral("the store is missing or empty, but the data folder %1 holds prompt files; nothing was "
                          "changed. Restore store.sqlite from a copy, or move the data folder away to start a new "
                          "library")
        .arg(DataLocations::dataFolderOf(path));
}

} // namespace

AppModelContainer::AppModelContainer(std::unique_ptr<Database> db, const QString& path, bool createdAtOpen)
    : m_db(std::move(db))
    , m_checkpointer(std::make_unique<WalCheckpointer>(*m_db, path))
    , m_context(std::make_unique<ModelContext>(*m_db))
    , m_path(path)
    , m_createdAtOpen(createdAtOpen)
{
    m_db->setCommitCallback([this] { emit changed(); });
}

AppModelContainer::~AppModelContainer()
{
    m_db->setCommitCallback({});
    m_stopCheck->store(true);
    m_checker.waitForDone();
    if (!m_refused->load())
        return;
    // Nothing was written; the side files this open made go with it.
    m_context.reset();
    m_checkpointer.reset();
    m_db->checkpointOnClose(false);
    m_db.reset();
    for (const QString& side : std::as_const(m_createdSideFiles))
        QFile::remove(side);
}

bool AppModelContainer::integrityConfirmed() const
{
    return m_checkedBeforeOpen || StoreWriteGate::forFile(m_path).verdict() == StoreWriteGate::Verdict::sound;
}

void AppModelContainer::checkInBackground(QStringList createdSideFiles)
{
    m_checkedBeforeOpen = false;
    m_createdSideFiles = std::move(createdSideFiles);
    m_checker.setMaxThreadCount(1);
    m_checker.setObjectName(QStringLiteral("kestrum.store.check"));
    StoreWriteGate* gate = &StoreWriteGate::forFile(m_path);
    // The destructor waits for the check, so `this` outlives it; the queued
    // report dies with the object.
    m_checker.start([this, gate, path = m_path, stop = m_stopCheck, refused = m_refused] {
        QString reason;
        bool sound = false;
        if (std::unique_ptr<Database> db = Database::open(path, false, &reason)) {
            sqlite3_progress_handler(db->handle(), 10000, &stopRequested, stop.get());
            sound = checkIntegrity(*db, &reason);
        }
        if (sound) {
            gate->settle(StoreWriteGate::Verdict::sound);
            return;
        }
        // Closed before the check ended: nothing may be written, nothing to report.
        const bool stopped = stop->load();
        if (!stopped)
            refused->store(true);
        gate->settle(StoreWriteGate::Verdict::refused);
        if (stopped)
            return;
        const QString error = QStringLiteral("%1 (%2)").arg(reason, path);
        QMetaObject::invokeMethod(this, [this, error] { emit damaged(error); }, Qt::QueuedConnection);
    });
}

std::unique_ptr<AppModelContainer> AppModelContainer::open(const QString& path, QString* error, IntegrityCheck check)
{
    QString reason;
    auto failed = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1 (%2)").arg(why, path);
        return nullptr;
    };

    const QFileInfo info(path);
    if (!PrivateFiles::ensureDirectory(info.absolutePath(), &reason))
        return failed(reason);
    const bool missing = !info.exists() && !info.isSymLink();
    const QString dataFolder = DataLocations::dataFolderOf(path);
    if (missing && holdsPromptFiles(dataFolder))
        return failed(lostStoreReason(path));
    if (missing && !PrivateFiles::createEmptyFile(path, &reason))
        return failed(reason);

    // The first read of a WAL store creates its side files; a refused store
    // must not keep any that this open made.
    const StoreSideFiles sideFiles(path);
    std::unique_ptr<Database> db = Database::open(path, false, &reason);
    if (!db)
        return failed(reason);
    // Opening has not touched the file yet: refuse a read-only store before
    // its first read would leave side files behind.
    if (db->isReadOnly())
        return failed(QStringLiteral("the store file is read-only"));
    // Everything before configure() only reads, so a refused file stays as it was.
    // A store without tables (0 bytes, or never written) is a new library;
    // beside prompt files it is a lost one, refused before anything is written.
    bool created = false;
    const auto checkFresh = [&] {
        created = StoreSchema::currentVersion(*db, &reason) == 0;
        if (created && holdsPromptFiles(dataFolder)) {
            reason = lostStoreReason(path);
            return false;
        }
        return true;
    };
    const bool later = check == IntegrityCheck::afterOpen && checkableAfterOpen(*db);
    // Held before anything else of this process can reach the file.
    StoreWriteGate* gate = later ? &StoreWriteGate::forFile(path) : nullptr;
    if (gate) {
        gate->arm();
        gate->guard(*db);
    }
    if ((!later && !checkIntegrity(*db, &reason)) || !StoreSchema::isCompatible(*db, &reason) || !checkFresh()
        || !configure(*db, &reason) || !StoreSchema::migrate(*db, &reason) || !probeWrite(*db, &reason)) {
        if (gate)
            gate->settle(StoreWriteGate::Verdict::refused);
        db.reset();
        sideFiles.removeCreated();
        return failed(reason);
    }
    // Checked through now: connections still held back for this file (an
    // earlier open's check that did not end) may write again.
    if (!later) {
        if (StoreWriteGate* held = StoreWriteGate::holding(path))
            held->settle(StoreWriteGate::Verdict::sound);
    }
    db->checkpointOnClose(true);
    std::unique_ptr<AppModelContainer> container(new AppModelContainer(std::move(db), path, created));
    if (later)
        container->checkInBackground(sideFiles.created());
    return container;
}

std::unique_ptr<Database> AppModelContainer::openConnection(const QString& path, QString* error)
{
    QString reason;
    std::unique_ptr<Database> db = Database::open(path, false, &reason);
    if (!db || !configure(*db, &reason)) {
        if (error)
            *error = QStringLiteral("%1 (%2)").arg(reason, path);
        return nullptr;
    }
    // While the store's check runs (or after it refused the store), this
    // connection's changes wait for it too.
    if (StoreWriteGate* gate = StoreWriteGate::holding(path))
        gate->guard(*db);
    WalCheckpointer::deferCheckpoints(*db, path);
    return db;
}

void AppModelContainer::announceWrite()
{
    emit changed();
}

namespace {
std::unique_ptr<AppModelContainer>& sharedSlot()
{
    static std::unique_ptr<AppModelContainer> instance;
    return instance;
}
} // namespace

AppModelContainer* AppModelContainer::openShared(QString* error)
{
    std::unique_ptr<AppModelContainer>& slot = sharedSlot();
    if (!slot)
        slot = open(DataLocations::storeFile(), error, IntegrityCheck::afterOpen);
    return slot.get();
}

AppModelContainer& AppModelContainer::shared()
{
    QString error;
    AppModelContainer* container = openShared(&error);
    if (!container) {
        std::fprintf(stderr, "%s\n", failureMessage(error).toLocal8Bit().constData());
        std::exit(1);
    }
    return *container;
}

QString AppModelContainer::failureMessage(const QString& error)
{
    return QStringLiteral("Failed to initialize ModelContainer: ") + error;
}

} // namespace kestrum
