#include "StoreFixture.h"

#include "core/store/DataLocations.h"
#include "core/store/PromptFileNames.h"
#include "core/store/Database.h"
#include "core/store/StoreSchema.h"
#include "platform/process/BoundedProcess.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace kestrum;
using kestrum::test::readAll;
using kestrum::test::writeAll;

namespace {

// Uses stat() and not lstat(), so a link reports the mode of its target. The mask keeps the nine
// permission bits. A path that cannot be read gives 0, which equals none of the modes expected
// here, so a missing file fails the check.
unsigned modeFollowingLinks(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// Gives the first column of the first row, read over a read-only connection of its own, or an
// empty string when the query fails. It therefore shows what other connections see, not what the
// container believes.
QString pragmaText(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The statement goes first: sqlite3_close() refuses to close a connection that still has one.
    // The text was copied into a QString before, as SQLite's pointer ends with the statement.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// A real store with a few hundred rows, closed and checkpointed, as bytes.
QByteArray healthyStoreBytes(const QString& scratch)
{
    const QString path = scratch + "/healthy/store.sqlite";
    {
        QString error;
        auto container = AppModelContainer::open(path, &error);
        EXPECT_TRUE(container) << error.toStdString();
        // EXPECT does not stop a function, and ASSERT cannot be used in one that returns a value.
        // The empty result is caught by the callers, which assert a minimum size.
        if (!container)
            return {};
        // 300 rows with 400 characters of ocrText each come to 120,000 characters, well over the
        // 64 KiB the callers ask for. One transaction spares a commit per row.
        container->mainContext().transaction([&] {
            for (int i = 0; i < 300; ++i) {
                PromptItem p = test::StoreFixture::fullPrompt({"alpha", "beta", "gamma"});
                p.ocrText = QString(400, QChar('x'));
                if (!container->mainContext().insertPrompt(p))
                    return false;
            }
            return true;
        });
    }
    // Read only after the block above has closed the container. Until the last connection closes,
    // rows may still be in the -wal file and the main file alone would be incomplete.
    return readAll(path);
}

} // namespace

// Two folder levels are missing, and both have to be created with 0700, not just the inner one.
TEST(AppModelContainer, CreatesAPrivateFolderAndFileWithWalAndTheSchema)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new/Kestrum/store.sqlite");
    QString error;
    auto container = AppModelContainer::open(path, &error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_EQ(container->path(), path);

    EXPECT_EQ(modeFollowingLinks(dir.filePath("new")), 0700u);
    EXPECT_EQ(modeFollowingLinks(dir.filePath("new/Kestrum")), 0700u);
    EXPECT_EQ(modeFollowingLinks(path), 0600u);
    // The insert makes sure that there is a -wal file to look at. It holds the same prompts as the
    // store, so it needs the same 0600, and it is checked while the container is still open.
    ASSERT_TRUE(container->mainContext().insertPrompt(test::StoreFixture::fullPrompt()));
    EXPECT_EQ(modeFollowingLinks(path + "-wal"), 0600u);

    EXPECT_EQ(pragmaText(path, "PRAGMA journal_mode"), "wal");
    // The schema version is kept in user_version inside the file, which is how a later opening can
    // tell an old, current or newer store.
    EXPECT_EQ(pragmaText(path, "PRAGMA user_version"), QString::number(StoreSchema::latestVersion()));
}

// SQLite leaves foreign keys off unless a connection turns them on. The random id belongs to no
// prompt, so the link must fail, and the empty tag list shows that the tag itself was not left
// behind either.
TEST(AppModelContainer, ForeignKeysAreEnforced)
{
    QTemporaryDir dir;
    QString error;
    auto container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
    ASSERT_TRUE(container) << error.toStdString();
    // A tag that names a prompt which does not exist cannot be linked.
    EXPECT_FALSE(container->mainContext().replaceTags(QUuid::createUuid(), {test::StoreFixture::tag("x")}));
    EXPECT_TRUE(container->mainContext().fetchAllTags()->isEmpty());
}

// Follows a write made beside the main context: the second connection commits, announceWrite()
// tells the container, and the main context must then read again instead of repeating its first,
// empty answer.
TEST(AppModelContainer, AConnectionOfItsOwnWritesWithTheSameRulesAndIsAnnounced)
{
    QTemporaryDir dir;
    QString error;
    auto container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
    ASSERT_TRUE(container) << error.toStdString();
    ModelContext& main = container->mainContext();
    ASSERT_TRUE(main.fetchAllPrompts().value().isEmpty()); // a read the main context keeps

    std::unique_ptr<Database> db = AppModelContainer::openConnection(container->path(), &error);
    ASSERT_TRUE(db) << error.toStdString();
    ModelContext other(*db);
    // Foreign keys are a setting of each connection, so the container having them on says nothing
    // about this one.
    EXPECT_FALSE(other.replaceTags(QUuid::createUuid(), {test::StoreFixture::tag("x")})) << "foreign keys on";
    const PromptItem p = test::StoreFixture::fullPrompt({"alpha"});
    // The spy is set up before the insert, so that the count of 0 after it really covers the
    // insert.
    QSignalSpy changed(container.get(), &AppModelContainer::changed);
    ASSERT_TRUE(other.insertPrompt(p)) << other.lastError().toStdString();
    EXPECT_EQ(changed.count(), 0) << "another connection's commit is not seen by the callback";
    // Whoever writes through a connection of its own has to call this afterwards. Without it no
    // changed signal comes, and the main context has no notice that its kept read is out of date.
    container->announceWrite();
    EXPECT_EQ(changed.count(), 1);
    const QList<PromptItem> seen = main.fetchAllPrompts().value();
    ASSERT_EQ(seen.size(), 1) << "the kept read is not served after another connection wrote";
    EXPECT_EQ(seen[0].id, p.id);

    // Unlike open(), this creates neither a folder nor a store; a missing one is an error.
    EXPECT_FALSE(AppModelContainer::openConnection(dir.filePath("missing/store.sqlite"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The first container is closed at the end of its block, so the second opening starts from the
// file alone. Finding the prompt by its id shows that the schema was not set up afresh over the
// data.
TEST(AppModelContainer, ReopeningKeepsDataAndDoesNotMigrateAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("store.sqlite");
    const PromptItem item = test::StoreFixture::fullPrompt();
    {
        QString error;
        auto container = AppModelContainer::open(path, &error);
        ASSERT_TRUE(container);
        ASSERT_TRUE(container->mainContext().insertPrompt(item));
    }
    QString error;
    auto again = AppModelContainer::open(path, &error);
    ASSERT_TRUE(again) << error.toStdString();
    EXPECT_TRUE(again->mainContext().fetchPrompt(item.id));
}

TEST(AppModelContainer, RefusesBadFilesAndLeavesThemByteIdentical)
{
    QTemporaryDir dir;
    const QByteArray healthy = healthyStoreBytes(dir.path());
    // The offsets used below need a file of some size. This also stops the test when
    // healthyStoreBytes() failed and returned nothing.
    ASSERT_GT(healthy.size(), 64 * 1024);

    // Every seventh byte is overwritten with a value that changes with its offset. The first 8192
    // and the last 4096 bytes stay as they were.
    QByteArray garbled = healthy;
    // Overwrite the middle pages (the header stays valid).
    for (qsizetype i = 8192; i < garbled.size() - 4096; i += 7)
        garbled[i] = char(0xA5 ^ (i & 0xff));
    // Half the size plus 100 bytes is never a whole number of pages, so the file ends inside one.
    QByteArray truncated = healthy.left(healthy.size() / 2 + 100);
    QByteArray badHeader = healthy;
    // The first 16 bytes are the text by which SQLite knows its files. Replacing them with as many
    // others keeps the size and all pages in place.
    badHeader.replace(0, 16, QByteArray(16, 'Z'));

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"text file", QByteArray("These are my notes, not a database.\n").repeated(200)},
        {"png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\0')},
        {"garbled pages", garbled},
        {"truncated", truncated},
        {"damaged header", badHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps side files of one from reaching the next.
        const QString path = dir.filePath(QString("bad-%1/store.sqlite").arg(c.name));
        writeAll(path, c.bytes);
        const QByteArray before = QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256);

        QString error;
        // No check mode is given, and in this default mode even garbled pages are found before
        // open() returns. Compare the test with afterOpen below, where the container is handed out
        // first.
        EXPECT_FALSE(AppModelContainer::open(path, &error));
        EXPECT_FALSE(error.isEmpty());
        // The message has to name the file, so that the user can tell which one was refused.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();

        EXPECT_EQ(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256), before);
        EXPECT_EQ(QFileInfo(path).size(), c.bytes.size());
    }
}

// Checked after opening: the store opens at once; a sound one takes writes
// once its check passed, a damaged one is reported and takes none, on any
// connection, and is left byte-identical without side files.
TEST(AppModelContainer, TheCheckAfterOpeningLetsWritesThroughOnlyOnASoundStore)
{
    QTemporaryDir dir;
    const QByteArray healthy = healthyStoreBytes(dir.path());
    ASSERT_GT(healthy.size(), 64 * 1024);
    // Pages of records garbled, the schema's left whole: opening reads
    // nothing wrong, only the read through finds it.
    QByteArray garbled = healthy;
    // Starts at the middle, not at 8192 as in the test above, because damage near the schema would
    // already stop the opening.
    for (qsizetype i = garbled.size() / 2; i < garbled.size() - 4096; i += 7)
        garbled[i] = char(0xA5 ^ (i & 0xff));

    struct Case {
        const char* name;
        QByteArray bytes;
        bool sound;
    };
    const Case cases[] = {{"sound", healthy, true}, {"garbled pages", garbled, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("after-%1/store.sqlite").arg(c.name));
        writeAll(path, c.bytes);
        const QByteArray before = QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256);
        {
            QString error;
            // With afterOpen a container comes back in both cases, so a caller has to listen for
            // damaged() and cannot take the result as proof of a sound store.
            auto container = AppModelContainer::open(path, &error, AppModelContainer::IntegrityCheck::afterOpen);
            ASSERT_TRUE(container) << error.toStdString();
            QSignalSpy damaged(container.get(), &AppModelContainer::damaged);
            const PromptItem item = test::StoreFixture::fullPrompt();
            if (c.sound) {
                // No event loop runs between opening and this insert, yet it must succeed, and the
                // check must count as passed directly afterwards.
                EXPECT_TRUE(container->mainContext().insertPrompt(item));
                EXPECT_TRUE(container->integrityConfirmed());
                std::unique_ptr<Database> other = AppModelContainer::openConnection(path, &error);
                ASSERT_TRUE(other) << error.toStdString();
                EXPECT_TRUE(other->exec("DELETE FROM prompt_item WHERE rowid = 1", &error)) << error.toStdString();
                EXPECT_TRUE(damaged.isEmpty());
                // Leaves the whole round, not just the block: a sound store has been written to,
                // so the byte comparison below does not apply.
                continue;
            }
            // qWaitFor() runs the event loop, which lets the report arrive. The 60 seconds are an
            // upper limit, and the wait ends with the first signal.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !damaged.isEmpty(); }, 60000));
            const QString reported = damaged.first().first().toString();
            EXPECT_TRUE(reported.contains("malformed")) << reported.toStdString();
            EXPECT_TRUE(reported.contains(path)) << reported.toStdString();
            EXPECT_FALSE(container->integrityConfirmed());
            EXPECT_FALSE(container->mainContext().insertPrompt(item));
            // A fresh connection can still be opened on the damaged store, but it must not write.
            // The refusal thus holds beyond the connection of the container.
            std::unique_ptr<Database> other = AppModelContainer::openConnection(path, &error);
            ASSERT_TRUE(other) << error.toStdString();
            EXPECT_FALSE(other->exec("DELETE FROM prompt_item"));
        }
        if (c.sound)
            continue;
        // Compared after the block has closed both connections, so anything written on closing
        // would show as well.
        EXPECT_EQ(QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256), before);
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
    }
}

// The folder case needs a path that exists but is no file. The newer store is sound SQLite with
// user_version 999, above what this code knows, and must be refused unchanged, since migrations
// only lead up to the known version.
TEST(AppModelContainer, RefusesAFolderInPlaceOfTheFileAndANewerSchema)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("store.sqlite");
    QDir().mkpath(folder);
    QString error;
    EXPECT_FALSE(AppModelContainer::open(folder, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString newer = dir.filePath("newer.sqlite");
    {
        // Made with plain SQLite calls, because the container would set its own version.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(newer).constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version = 999", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QByteArray before = readAll(newer);
    // Cleared so that the next check cannot pass on the message from the folder case.
    error.clear();
    EXPECT_FALSE(AppModelContainer::open(newer, &error));
    EXPECT_TRUE(error.contains("newer")) << error.toStdString();
    EXPECT_EQ(readAll(newer), before);
}

TEST(AppModelContainer, FailureMessageNamesTheCause)
{
    EXPECT_EQ(AppModelContainer::failureMessage("file is not a database"),
              "Failed to initialize ModelContainer: file is not a database");
}

TEST(AppModelContainer, TheApplicationStopsWithTheMessageWhenItsStoreIsDamaged)
{
    // The path is relative to the test program, so both have to lie in the same build tree. A
    // missing application fails the test instead of skipping it.
    const QString app = QDir(QCoreApplication::applicationDirPath()).filePath("../src/app/kestrum");
    ASSERT_TRUE(QFileInfo(app).isExecutable()) << app.toStdString();

    // Not a database is refused at opening; damaged pages under a sound
    // header by the check after the launch. Either way nothing is written.
    QTemporaryDir scratch;
    QByteArray garbled = healthyStoreBytes(scratch.path());
    ASSERT_GT(garbled.size(), 64 * 1024);
    for (qsizetype i = garbled.size() / 2; i < garbled.size() - 4096; i += 7)
        garbled[i] = char(0xA5 ^ (i & 0xff));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    const Case cases[] = {
        {"not a database", QByteArray("not a database at all\n").repeated(100),
         "Failed to initialize ModelContainer: file is not a database"},
        {"garbled pages", garbled, "Failed to initialize ModelContainer: database disk image is malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedXdgDirs xdg; // the child inherits these folders
        const QString store = DataLocations::storeFile();
        // Stops before writeAll() if the path is not inside the scratch folder; otherwise the
        // garbage would overwrite the store of whoever runs the tests.
        ASSERT_TRUE(store.startsWith(xdg.dataHome()));
        writeAll(store, c.bytes);

        ProcessLimits limits;
        // An application that accepted the store would keep running. The limit ends it, and
        // timedOut then tells this failure apart from a wrong exit code.
        limits.timeoutMs = 60000;
        const ProcessResult result = runBoundedProcess(app, {}, {}, limits);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the application started on a damaged store";
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.standardError.contains(c.message)) << result.standardError.toStdString();
        // The bytes are compared after the child has ended, so its shutdown is covered too.
        EXPECT_EQ(readAll(store), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(store + "-wal"));
    }
}

// A lost store is refused by the application as a damaged one is: it stops
// with the reason, and neither a store nor any prompt file is touched.
TEST(AppModelContainer, TheApplicationRefusesAMissingOrEmptyStoreBesidePromptFiles)
{
    const QString app = QDir(QCoreApplication::applicationDirPath()).filePath("../src/app/kestrum");
    ASSERT_TRUE(QFileInfo(app).isExecutable()) << app.toStdString();
    // A missing store and one of 0 bytes must end the same way, as neither holds any prompts while
    // a prompt file lies beside it.
    for (bool zeroBytes : {false, true}) {
        SCOPED_TRACE(zeroBytes ? "0 bytes" : "missing");
        test::ScopedXdgDirs xdg;
        const QString store = DataLocations::storeFile();
        ASSERT_TRUE(store.startsWith(xdg.dataHome()));
        // The name has to come from PromptFileNames: a file with a prompt's name is what makes
        // this a lost library instead of a new one.
        const QString text = DataLocations::dataFolder() + "/" + PromptFileNames::text(QUuid::createUuid());
        writeAll(text, "a prompt kept for years");
        // Group read is set on purpose, giving 0640. If the launch made files private before it
        // refused the store, the mode would change and the check below would see it.
        QFile::setPermissions(text, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        if (zeroBytes)
            writeAll(store, QByteArray());

        ProcessLimits limits;
        limits.timeoutMs = 20000;
        const ProcessResult result = runBoundedProcess(app, {}, {}, limits);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the application started on a lost store";
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.standardError.contains("Failed to initialize ModelContainer: the store is missing or empty"))
            << result.standardError.toStdString();
        EXPECT_EQ(readAll(text), "a prompt kept for years");
        EXPECT_EQ(test::permissionBits(text), 0640u) << "the launch tightened a file of a refused library";
        // A missing store must stay missing and an empty one must stay there, so existence has to
        // equal zeroBytes. QFileInfo gives size 0 for a missing file, so the size check fits both.
        EXPECT_EQ(QFileInfo::exists(store), zeroBytes);
        EXPECT_EQ(QFileInfo(store).size(), 0);
    }
}
