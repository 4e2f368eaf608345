#include "StoreFixture.h"

#include "core/store/Database.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrum;
using kestrum::test::readAll;

namespace {

constexpr uid_t kNobody = 65534;

// Root passes every permission check; for the length of a check this thread
// uses the file-system identity of an ordinary user, who owns the folder.
class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const QString& folder)
        : m_root(::geteuid() == 0)
    {
        if (!m_root)
            return;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        bool owned = ::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) == 0;
        while (it.hasNext())
            owned = ::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody) == 0 && owned;
        EXPECT_TRUE(owned) << "cannot hand the folder to an ordinary user";
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
    }
    ~AsOrdinaryUser()
    {
        if (!m_root)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool m_root;
};

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A store with a few prompts, closed cleanly: no side files beside it.
void makeStore(const QString& path, int prompts = 5)
{
    QString error;
    auto container = AppModelContainer::open(path, &error);
    ASSERT_TRUE(container) << error.toStdString();
    for (int i = 0; i < prompts; ++i)
        ASSERT_TRUE(container->mainContext().insertPrompt(test::StoreFixture::fullPrompt()));
}

} // namespace

TEST(DamagedStore, AReadOnlyStoreIsRefusedWithoutSideFilesAndOpensOnceWritableAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("store.sqlite");
    ASSERT_NO_FATAL_FAILURE(makeStore(path));
    ASSERT_EQ(entries(dir.path()), QStringList{"store.sqlite"});
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = readAll(path);
    {
        AsOrdinaryUser user(dir.path());
        QString error;
        EXPECT_FALSE(AppModelContainer::open(path, &error));
        EXPECT_TRUE(error.contains("read-only")) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
    EXPECT_EQ(entries(dir.path()), QStringList{"store.sqlite"}) << "side files left behind";
    EXPECT_EQ(readAll(path), before);

    // Once the user makes it writable, it opens and takes writes.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    AsOrdinaryUser user(dir.path());
    QString error;
    auto container = AppModelContainer::open(path, &error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_TRUE(container->mainContext().insertPrompt(test::StoreFixture::fullPrompt()));
    EXPECT_EQ(container->mainContext().fetchAllPrompts().value_or(QList<PromptItem>()).size(), 6);
}

TEST(DamagedStore, AStoreWhoseSideFilesCannotBeWrittenIsRefusedInsteadOfFailingEverySave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("store.sqlite");
    ASSERT_NO_FATAL_FAILURE(makeStore(path));
    {
        // What an earlier refused open left behind: side files with the store's read-only mode.
        QString error;
        std::unique_ptr<Database> db = Database::open(path, false, &error);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->exec("PRAGMA quick_check", &error)) << error.toStdString();
    }
    ASSERT_EQ(entries(dir.path()), (QStringList{"store.sqlite", "store.sqlite-shm", "store.sqlite-wal"}));
    for (const char* side : {"store.sqlite-shm", "store.sqlite-wal"})
        ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(side)).constData(), 0444), 0);
    const QByteArray before = readAll(path);
    {
        AsOrdinaryUser user(dir.path());
        QString error;
        auto container = AppModelContainer::open(path, &error);
        EXPECT_FALSE(container) << "the store opened although no save could ever succeed";
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(entries(dir.path()), (QStringList{"store.sqlite", "store.sqlite-shm", "store.sqlite-wal"}));
}

TEST(DamagedStore, AnUnwritableFolderGivesAClearFailureAndLeavesTheFilesAlone)
{
    QTemporaryDir dir;
    // A store that does not exist yet in a folder the user cannot write.
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // An existing store in such a folder: its side files cannot be created.
    const QString lockedWithStore = dir.filePath("lockedWithStore");
    ASSERT_NO_FATAL_FAILURE(makeStore(lockedWithStore + "/store.sqlite"));
    const QByteArray before = readAll(lockedWithStore + "/store.sqlite");
    for (const QString& folder : {locked, lockedWithStore})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);

    AsOrdinaryUser user(dir.path());
    QString error;
    EXPECT_FALSE(AppModelContainer::open(locked + "/store.sqlite", &error));
    EXPECT_TRUE(error.contains("cannot create")) << error.toStdString();
    EXPECT_TRUE(entries(locked).isEmpty());

    error.clear();
    EXPECT_FALSE(AppModelContainer::open(lockedWithStore + "/store.sqlite", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(entries(lockedWithStore), QStringList{"store.sqlite"});
    EXPECT_EQ(readAll(lockedWithStore + "/store.sqlite"), before);
}
