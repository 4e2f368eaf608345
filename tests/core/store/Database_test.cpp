/*
 * Exercises the SQLite wrapper through its public calls: nested transactions, reused and
 * overlapping statements, bind errors, UUID decoding, memory accounting and lock waits. Each test
 * starts on a new database file in its own temporary folder, with one table of integer keys and
 * text values. Rows mostly go in through insert() and are judged by count() or by a query of the
 * test's own. The last test opens a second connection to the same file on another thread, so the
 * two sides meet only at the database lock.
 */
#include "core/store/Database.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace kestrum;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        db = Database::open(dir.filePath("t.sqlite"), true, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // null db.
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)"));
    }

    qint64 count()
    {
        // A failed query gives -1, which no table can hold, so it cannot pass for an empty table.
        Statement st = db->prepare("SELECT count(*) FROM t");
        return st.step() == Statement::Step::Row ? st.integer(0) : -1;
    }

    // A key already in the table breaks the PRIMARY KEY and makes this return false; the nested
    // transaction test uses that as its failure.
    bool insert(int k, const QString& v)
    {
        Statement st = db->prepare("INSERT INTO t (k, v) VALUES (?, ?)");
        st.bind(1, k);
        st.bind(2, v);
        return st.run();
    }

    // Declared before db and so destroyed after it: the connection closes before the folder with
    // its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

} // namespace

TEST_F(DatabaseTest, NestedFailuresUndoOnlyTheirOwnPart)
{
    int commits = 0;
    db->setCommitCallback([&] { ++commits; });
    const bool ok = db->transaction([&] {
        EXPECT_TRUE(insert(1, "outer"));
        // Row 2 goes in, then key 1 collides with the outer row, so the lambda returns false and
        // row 2 is undone while row 1 stays.
        const bool inner = db->transaction([&] { return insert(2, "inner") && insert(1, "duplicate key"); });
        EXPECT_FALSE(inner);
        EXPECT_TRUE(db->transaction([&] { return insert(3, "second inner"); }));
        return true;
    });
    EXPECT_TRUE(ok);
    // Two transactions succeed, the outer one and the second inner one, but only the outermost
    // commit reaches the callback.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(count(), 2); // rows 1 and 3
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DatabaseTest, ReusedStatementsStartWithoutOldBindings)
{
    ASSERT_TRUE(insert(1, "a"));
    {
        // The same SQL text as in insert(), which gives a reused statement the chance to carry old
        // bindings over.
        Statement st = db->prepare("INSERT INTO t (k, v) VALUES (?, ?)");
        st.bind(1, 2);
        // v left unbound: it must be NULL, not the "a" bound to an earlier use.
        ASSERT_TRUE(st.run());
    }
    Statement check = db->prepare("SELECT v FROM t WHERE k = 2");
    ASSERT_EQ(check.step(), Statement::Step::Row);
    EXPECT_TRUE(check.isNull(0));
}

TEST_F(DatabaseTest, TwoLiveStatementsOfTheSameTextAreIndependent)
{
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(insert(k, QString::number(k)));
    Statement a = db->prepare("SELECT k FROM t ORDER BY k");
    Statement b = db->prepare("SELECT k FROM t ORDER BY k");
    ASSERT_EQ(a.step(), Statement::Step::Row);
    ASSERT_EQ(a.step(), Statement::Step::Row);
    ASSERT_EQ(b.step(), Statement::Step::Row);
    // a was stepped twice and b once; one shared cursor would have left both on row 3.
    EXPECT_EQ(a.integer(0), 2);
    EXPECT_EQ(b.integer(0), 1);
}

TEST_F(DatabaseTest, BadSqlAndBadBindsFailWithAMessage)
{
    Statement bad = db->prepare("SELEC nothing");
    EXPECT_FALSE(bad.isValid());
    EXPECT_EQ(bad.step(), Statement::Step::Error);
    EXPECT_FALSE(bad.errorMessage().isEmpty());

    Statement outOfRange = db->prepare("INSERT INTO t (k, v) VALUES (?, ?)");
    outOfRange.bind(1, 9);
    outOfRange.bind(3, QString("no third placeholder"));
    // The bad index surfaces at step(), and the valid bind of 9 does not save the row.
    EXPECT_EQ(outOfRange.step(), Statement::Step::Error);
    EXPECT_FALSE(outOfRange.errorMessage().isEmpty());
    EXPECT_EQ(count(), 0);
}

TEST_F(DatabaseTest, TextWithQuotesAndNulsIsStoredAsGiven)
{
    // QChar(0) puts a NUL inside the text, so a length measured as for a C string would lose
    // "after".
    const QString tricky = QString("it's \"quoted\"; DROP TABLE t; --") + QChar(0) + "after";
    ASSERT_TRUE(insert(1, tricky));
    Statement st = db->prepare("SELECT v FROM t WHERE k = 1");
    ASSERT_EQ(st.step(), Statement::Step::Row);
    EXPECT_EQ(st.text(0), tricky);
    EXPECT_EQ(count(), 1);
}

TEST_F(DatabaseTest, UuidsReadAsQUuidReadsThem)
{
    // The stored form, other cases and forms QUuid accepts, and text it
    // rejects: each must read as QUuid::fromString reads it.
    const QString cases[] = {
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
        "00000000-0000-0000-0000-000000000000",
        "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
        "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}",
        "0F1E2D3C4B5A69788796A5B4C3D2E1F0",
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG",
        "0F1E2D3C-4B5A-6978-8796_A5B4C3D2E1F0",
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F",
        "",
        "not an id",
    };
    for (const QString& text : cases) {
        ASSERT_TRUE(insert(1, text));
        Statement st = db->prepare("SELECT v FROM t WHERE k = 1");
        ASSERT_EQ(st.step(), Statement::Step::Row);
        // QUuid::fromString gives a null id for text it rejects, so the rejected cases expect a
        // null id too.
        EXPECT_EQ(st.uuid(0), QUuid::fromString(text)) << text.toStdString();
        // Lets go of the SELECT, which still stands on its row, before the table is emptied.
        st = Statement();
        ASSERT_TRUE(db->exec("DELETE FROM t"));
    }
}

TEST_F(DatabaseTest, AllocationsAreNotCountedUnderTheProcessWideLock)
{
    // Counting takes one mutex shared by every connection of every thread.
    // The first connection of this program is opened through Database.
    for (int k = 0; k < 200; ++k)
        ASSERT_TRUE(insert(k, QString(500, QLatin1Char('x'))));
    ASSERT_EQ(count(), 200);
    // With memory statistics off SQLite reports 0 whatever it holds; 200 rows of 500 characters
    // make sure there was something to count.
    EXPECT_EQ(sqlite3_memory_used(), 0);
    EXPECT_EQ(sqlite3_memory_highwater(0), 0);
}

TEST_F(DatabaseTest, AWriteThatFindsAnotherConnectionWritingWaitsForItsEndAndGivesUpAfterTheTimeOut)
{
    const QString path = dir.filePath("t.sqlite");
    for (const bool commitsInTime : {true, false}) {
        SCOPED_TRACE(commitsInTime ? "the other commits" : "the other holds on");
        // Takes the write lock at once, where a plain BEGIN would wait for the first write.
        ASSERT_TRUE(db->exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(insert(commitsInTime ? 1 : 2, "first"));
        // Both flags may be read while the thread runs, hence atomic; written, error and waited
        // are read only after join().
        std::atomic<bool> trying = false;
        std::atomic<bool> done = false;
        bool written = false;
        QString error;
        std::chrono::steady_clock::duration waited{};
        std::thread other([&] {
            std::unique_ptr<Database> second = Database::open(path, false, &error);
            if (second) {
                trying = true;
                const auto start = std::chrono::steady_clock::now();
                written = second->transaction(
                    [&] { return second->exec("INSERT INTO t (k, v) VALUES (10, 'second')", &error); }, &error);
                waited = std::chrono::steady_clock::now() - start;
            }
            done = true;
        });
        if (commitsInTime) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return trying.load(); }, 10000));
            EXPECT_FALSE(done.load()); // still waiting for the write under way
            ASSERT_TRUE(db->exec("COMMIT"));
            other.join();
            EXPECT_TRUE(written) << error.toStdString();
            // Frees key 10, so that in the next round the insert can fail only because of the
            // lock.
            ASSERT_TRUE(db->exec("DELETE FROM t"));
        } else {
            // Joining before the COMMIT keeps the lock held until the other side has given up.
            other.join();
            EXPECT_FALSE(written);
            EXPECT_GE(waited, Database::kBusyTimeout);
            EXPECT_TRUE(error.contains("locked")) << error.toStdString();
            ASSERT_TRUE(db->exec("COMMIT"));
        }
    }
}
