#include "MigrationFixture.h"
#include "core/migrations/LaunchMaintenance.h"
#include "core/store/PromptFileNames.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <sqlite3.h>
#include <utime.h>

using namespace kestrum;

namespace {

class LaunchMaintenanceTest : public test::MigrationFixture {
protected:
    QString storePath() const { return dir.filePath(QStringLiteral("Kestrum/store.sqlite")); }

    // A prompt file nobody owns, last changed an hour ago.
    QString orphanFile()
    {
        const QString path = dir.filePath(QStringLiteral("Kestrum/Data/") + PromptFileNames::text(QUuid::createUuid()));
        test::writeAll(path, "left by a killed capture");
        const time_t hourAgo = time_t(QDateTime::currentSecsSinceEpoch() - 3600);
        struct utimbuf times {hourAgo, hourAgo};
        EXPECT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
        return path;
    }
};

// Another connection's write lock, as a long writer would hold it.
class WriteLock {
public:
    explicit WriteLock(const QString& path)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() { release(); }
    void release()
    {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// The launch work runs on a worker: while it waits for the store, the main
// thread's event loop goes on; once done, the main thread hears of the one
// prompt it changed, and the unowned file is gone.
TEST_F(LaunchMaintenanceTest, RunsOnAWorkerAndReportsTheChangedPrompts)
{
    const PromptItem legacy = prompt(QString::fromUtf8("Код"));
    const PromptItem current = prompt(QStringLiteral("code"));
    for (const PromptItem& p : {legacy, current})
        ASSERT_TRUE(context().insertPrompt(p));
    const QString orphan = orphanFile();

    WriteLock lock(storePath());
    LaunchMaintenance maintenance({storePath(), QString(), false, service.get()});
    QSignalSpy finished(&maintenance, &LaunchMaintenance::finished);
    maintenance.start();

    bool answered = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { answered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    EXPECT_TRUE(maintenance.isRunning());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(stored(legacy.id).category, QString::fromUtf8("Код")) << "the main connection still reads";

    lock.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_FALSE(maintenance.isRunning());
    EXPECT_EQ(finished.at(0).at(0).value<QList<QUuid>>(), QList<QUuid>{legacy.id});
    EXPECT_EQ(stored(legacy.id).category, "code");
    EXPECT_FALSE(QFileInfo::exists(orphan));
}

// A store made at this launch sweeps no file, and a second launch with
// nothing to do reports no change.
TEST_F(LaunchMaintenanceTest, ANewStoreSweepsNothingAndAnUnchangedOneReportsNothing)
{
    ASSERT_TRUE(context().insertPrompt(prompt()));
    const QString orphan = orphanFile();
    for (bool storeIsNew : {true, false}) {
        LaunchMaintenance maintenance({storePath(), QString(), storeIsNew, service.get()});
        QSignalSpy finished(&maintenance, &LaunchMaintenance::finished);
        maintenance.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
        EXPECT_TRUE(finished.at(0).at(0).value<QList<QUuid>>().isEmpty());
        EXPECT_EQ(QFileInfo::exists(orphan), storeIsNew);
    }
}
