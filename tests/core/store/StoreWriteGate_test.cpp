/*
 * Checks StoreWriteGate, which holds back writes to a store file until a verdict on that file is
 * known. A test arms the gate for a path, puts a connection under its guard and later settles it:
 * a refused verdict makes writes fail, a sound one lets them through, and a write made before any
 * verdict waits. The gate is looked up by file path, so the path given to forFile must be the one
 * the database was opened with.
 */
#include "core/store/Database.h"
#include "core/store/StoreWriteGate.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kestrum;

namespace {

// Opens or creates the file with a table t. IF NOT EXISTS lets two connections prepare the same
// file, and WAL mode lets one read while another writes. The result is null if opening failed, so
// callers check it.
std::unique_ptr<Database> gateStoreWithTable(const QString& path)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(path, true, &error);
    EXPECT_TRUE(db) << error.toStdString();
    if (db) {
        EXPECT_TRUE(db->exec("PRAGMA journal_mode = WAL; CREATE TABLE IF NOT EXISTS t(a)", &error))
            << error.toStdString();
    }
    return db;
}

// Gives -1 when the query yields no row, so a failed read cannot pass for an empty table.
qint64 gateStoreRows(Database& db)
{
    Statement st = db.prepare("SELECT count(*) FROM t");
    return st.step() == Statement::Step::Row ? st.integer(0) : -1;
}

} // namespace

// What a refused store still lets through: reads, the connection's own
// settings, transactions and temporary tables; nothing that changes the file.
TEST(StoreWriteGate, ARefusedStoreTakesNoChangeToItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("refused.sqlite");
    std::unique_ptr<Database> db = gateStoreWithTable(path);
    ASSERT_TRUE(db);
    // Written before the gate is armed; this row is what the refused statements must leave
    // untouched.
    ASSERT_TRUE(db->exec("INSERT INTO t VALUES (1)"));
    StoreWriteGate& gate = StoreWriteGate::forFile(path);
    gate.arm();
    gate.guard(*db);
    gate.settle(StoreWriteGate::Verdict::refused);

    struct Case {
        const char* sql;
        bool runs;
    };
    const Case cases[] = {
        {"SELECT a FROM t", true},
        {"PRAGMA user_version", true},
        {"PRAGMA journal_mode", true},
        {"PRAGMA foreign_keys = ON", true},
        {"PRAGMA cache_size = -1000", true},
        {"CREATE TEMP TABLE scratch(x)", true},
        {"INSERT INTO temp.scratch VALUES (1)", true},
        {"BEGIN IMMEDIATE; ROLLBACK", true},
        {"INSERT INTO t VALUES (2)", false},
        {"UPDATE t SET a = 3", false},
        {"DELETE FROM t", false},
        {"CREATE TABLE u(b)", false},
        {"CREATE INDEX t_a ON t(a)", false},
        {"DROP TABLE t", false},
        {"ALTER TABLE t ADD COLUMN c", false},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END", false},
        {"PRAGMA user_version = 7", false},
        {"PRAGMA wal_checkpoint", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QString error;
        EXPECT_EQ(db->exec(c.sql, &error), c.runs) << error.toStdString();
    }
    EXPECT_EQ(gateStoreRows(*db), 1);

    // Checked through again: the same connection writes.
    gate.settle(StoreWriteGate::Verdict::sound);
    EXPECT_TRUE(db->exec("INSERT INTO t VALUES (2)"));
    EXPECT_EQ(gateStoreRows(*db), 2);
}

// A write made while the check runs waits for it, on its own thread, and
// then lands; other connections read meanwhile.
TEST(StoreWriteGate, AWriteWaitsForTheVerdict)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pending.sqlite");
    std::unique_ptr<Database> writer = gateStoreWithTable(path);
    std::unique_ptr<Database> reader = gateStoreWithTable(path);
    ASSERT_TRUE(writer && reader);
    StoreWriteGate& gate = StoreWriteGate::forFile(path);
    gate.arm();
    // Only the writer is guarded; the reader stays outside the gate and can look at the table
    // while the write waits.
    gate.guard(*writer);
    EXPECT_EQ(StoreWriteGate::holding(path), &gate);

    std::atomic<bool> written{false};
    std::thread thread([&] { written = writer->exec("INSERT INTO t VALUES (1)"); });
    const bool held = QTest::qWaitFor([&] { return gate.waiting() == 1; }, 20000);
    // EXPECT rather than ASSERT, because an early return would destroy a thread that has not been
    // joined, and that terminates the process.
    EXPECT_TRUE(held);
    EXPECT_EQ(gateStoreRows(*reader), 0);
    EXPECT_FALSE(written.load());

    // Has to come before join: the writing thread is blocked in exec until the verdict arrives.
    gate.settle(StoreWriteGate::Verdict::sound);
    thread.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(gateStoreRows(*reader), 1);
    EXPECT_EQ(StoreWriteGate::holding(path), nullptr);
}
