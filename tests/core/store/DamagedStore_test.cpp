/*
 * Puts a store into states in which it cannot be written or has lost its contents, and checks that
 * AppModelContainer::open() refuses it with a reason and leaves the files as they were.
 * makeStore() supplies a closed store, entries() lists a folder before and after so that stray
 * side files show, and AsOrdinaryUser makes permission bits count when the tests run as root.
 * Files and modes are prepared before AsOrdinaryUser is created, since it hands over what exists
 * at that moment. The last two tests draw the line between a new library and a lost one.
 */
#include "StoreFixture.h"

#include "core/store/Database.h"
#include "core/store/PromptFileNames.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrum;
using kestrum::test::readAll;

namespace {

// Serves as user and group id alike. The system calls take bare numbers, so no such account has to
// exist.
constexpr uid_t kNobody = 65534;

// Root passes every permission check; for the length of a check this thread
// uses the file-system identity of an ordinary user, who owns the folder.
class AsOrdinaryUser {
public:
    // Does nothing unless the process is root. Otherwise the folder and all below it change owner
    // first, and only then does the thread switch, because without user id 0 for file access it
    // could no longer call chown on them.
    explicit AsOrdinaryUser(const QString& folder)
        : m_root(::geteuid() == 0)
    {
        if (!m_root)
            return;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        bool owned = ::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) == 0;
        // The call stands before "&& owned", so every entry is still handed over after one has
        // failed. lchown() changes a link itself and not its target.
        while (it.hasNext())
            owned = ::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody) == 0 && owned;
        EXPECT_TRUE(owned) << "cannot hand the folder to an ordinary user";
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
    }
    // Only the identity goes back. The files stay with the ordinary user, which does not hinder
    // root afterwards.
    ~AsOrdinaryUser()
    {
        if (!m_root)
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    // A copy would switch back to root when destroyed, while the first object still counts on the
    // ordinary user.
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    // Kept from construction so that the destructor undoes only what was done.
    bool m_root;
};

// Hidden entries are included, so no leftover escapes, and sorting by name lets two lists be
// compared directly. A folder that does not exist gives an empty list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A store with a few prompts, closed cleanly: no side files beside it.
void makeStore(const QString& path, int prompts = 5)
{
    // ASSERT leaves only this helper, not the test that called it. Callers therefore wrap the call
    // in ASSERT_NO_FATAL_FAILURE. The container closes when the function returns.
    QString error;
    auto container = AppModelContainer::open(path, &error);
    ASSERT_TRUE(container) << error.toStdString();
    for (int i = 0; i < prompts; ++i)
        ASSERT_TRUE(container->mainContext().insertPrompt(test::StoreFixture::fullPrompt()));
}

} // namespace

// The folder stays writable and only the store has mode 0444, so side files could be created. That
// none appear shows that the store is refused before SQLite gets to make them.
TEST(DamagedStore, AReadOnlyStoreIsRefusedWithoutSideFilesAndOpensOnceWritableAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("store.sqlite");
    ASSERT_NO_FATAL_FAILURE(makeStore(path));
    ASSERT_EQ(entries(dir.path()), QStringList{"store.sqlite"});
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = readAll(path);
    {
        // The block ends the borrowed identity before the chmod further down, and the next one
        // starts after it.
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
    // Declared after user and so destroyed before it: the store is also closed as the ordinary
    // user.
    auto container = AppModelContainer::open(path, &error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_TRUE(container->mainContext().insertPrompt(test::StoreFixture::fullPrompt()));
    // Five prompts from makeStore() and the one just added. A failed read counts as an empty list
    // and fails the comparison.
    EXPECT_EQ(container->mainContext().fetchAllPrompts().value_or(QList<PromptItem>()).size(), 6);
}

// Here the store itself is writable and only its side files are not. Looking at the mode of the
// store alone would let it open, and each later save would fail.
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
        // The store is in WAL mode, so even a read makes SQLite create the -shm and -wal files.
        ASSERT_TRUE(db->exec("PRAGMA quick_check", &error)) << error.toStdString();
    }
    // Makes sure that both side files outlived the closed connection; otherwise the rest would
    // test an ordinary store.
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
    // The unwritable side files must not be cleared away either, only left where they are.
    EXPECT_EQ(entries(dir.path()), (QStringList{"store.sqlite", "store.sqlite-shm", "store.sqlite-wal"}));
}

// Covers two failures with one cause: in one folder the store cannot be created, in the other the
// store is there but its side files cannot be.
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
    // Mode 0500 lets the owner list and enter the folder but add nothing. This has to come after
    // makeStore(), which needs to write there.
    for (const QString& folder : {locked, lockedWithStore})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);

    AsOrdinaryUser user(dir.path());
    QString error;
    EXPECT_FALSE(AppModelContainer::open(locked + "/store.sqlite", &error));
    EXPECT_TRUE(error.contains("cannot create")) << error.toStdString();
    // Listing still works with 0500, so an empty list really means that nothing was created.
    EXPECT_TRUE(entries(locked).isEmpty());

    error.clear();
    EXPECT_FALSE(AppModelContainer::open(lockedWithStore + "/store.sqlite", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(entries(lockedWithStore), QStringList{"store.sqlite"});
    EXPECT_EQ(readAll(lockedWithStore + "/store.sqlite"), before);
}

// A store that is gone or holds no tables while the data folder beside it
// holds prompt files is a lost library, not a new one: refused, and neither
// the store nor a single file is touched. Without prompt files it is a new
// library and opens.
TEST(DamagedStore, AMissingOrEmptyStoreBesidePromptFilesIsRefusedAndNothingTouched)
{
    // noTables is a real SQLite file whose only table was dropped, so it is not empty in size and
    // cannot be told by its length.
    enum class Store { missing, zeroBytes, noTables };
    // The test puts a notes.txt into the data folder whenever there is one, so otherFilesOnly
    // shows that files without a prompt's name do not count.
    enum class Data { promptFiles, otherFilesOnly, noFolder };
    const struct Case {
        Store store;
        Data data;
        bool refused;
    } cases[] = {
        {Store::missing, Data::promptFiles, true},      {Store::zeroBytes, Data::promptFiles, true},
        {Store::noTables, Data::promptFiles, true},     {Store::missing, Data::otherFilesOnly, false},
        {Store::zeroBytes, Data::otherFilesOnly, false}, {Store::noTables, Data::noFolder, false},
    };
    for (const Case& c : cases) {
        // Prints the enum values as numbers in the order declared: "store 1, data 0" is the 0-byte
        // store beside prompt files.
        SCOPED_TRACE(testing::Message() << "store " << int(c.store) << ", data " << int(c.data));
        QTemporaryDir dir;
        const QString path = dir.filePath("store.sqlite");
        const QString data = dir.filePath("Data");
        if (c.data != Data::noFolder) {
            ASSERT_TRUE(QDir().mkpath(data));
            test::writeAll(data + "/notes.txt", "not a prompt file");
        }
        if (c.data == Data::promptFiles) {
            const QUuid id = QUuid::createUuid();
            test::writeAll(data + "/" + PromptFileNames::text(id), "a prompt kept for years");
            test::writeAll(data + "/" + PromptFileNames::image(id), "jpeg");
        }
        if (c.store == Store::zeroBytes)
            test::writeAll(path, QByteArray());
        if (c.store == Store::noTables) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x); DROP TABLE t", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const QStringList folderBefore = entries(dir.path());
        const QStringList dataBefore = entries(data);
        const QByteArray storeBefore = readAll(path);

        QString error;
        auto container = AppModelContainer::open(path, &error);
        if (!c.refused) {
            ASSERT_TRUE(container) << error.toStdString();
            // True even where a file was already there: a store of 0 bytes or without tables
            // counts as created by this opening.
            EXPECT_TRUE(container->createdAtOpen());
            EXPECT_EQ(entries(data), dataBefore);
            continue;
        }
        EXPECT_FALSE(container);
        EXPECT_TRUE(error.contains("data folder")) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        // The listing of the outer folder would show a new store as well as a -wal or -shm file
        // beside it.
        EXPECT_EQ(entries(dir.path()), folderBefore) << "a store or its side files were made";
        EXPECT_EQ(entries(data), dataBefore);
        EXPECT_EQ(readAll(path), storeBefore);
    }
}

// The counterpart to the test above: zero prompts but existing tables. The tables decide, so a
// user who deleted every prompt can still open the library although a prompt file is left, and it
// is not reported as newly created.
TEST(DamagedStore, AStoreWithItsTablesIsNotNewEvenWhenItHoldsNoPrompt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("store.sqlite");
    ASSERT_NO_FATAL_FAILURE(makeStore(path, 0));
    test::writeAll(dir.filePath("Data/" + PromptFileNames::text(QUuid::createUuid())), "text");
    QString error;
    auto container = AppModelContainer::open(path, &error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_FALSE(container->createdAtOpen());
}
