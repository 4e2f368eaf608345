/*
 * Tests reading the prompt_change table, where each row names a prompt and its seq serves as a
 * position in the log. The cases open a new store in a temporary directory, write rows directly
 * with SQL, then ask for the ids past a mark or for the highest position reached. A read gives
 * either the distinct ids with a new mark, or nullopt when the entries after the mark can't be
 * given in full. The second test prunes one store step by step, so its checks depend on their
 * order.
 */
#include "core/captureindex/PromptChangeLog.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Notes `id` in the log as a write by any connection does.
void note(Database& db, const QUuid& id)
{
    // Only prompt_id is bound. The tests rely on the table numbering seq from 1 upwards, so three
    // notes in a new store give mark 3.
    Statement st = db.prepare("INSERT INTO prompt_change (prompt_id) VALUES (?1)");
    st.bindUuid(1, id);
    // A failed ASSERT returns from this helper only, not from the calling test.
    ASSERT_EQ(st.step(), Statement::Step::Done) << st.errorMessage().toStdString();
}

} // namespace

TEST(PromptChangeLog, ReadsWhatFollowsTheMarkOrNothingWhenThatCannotBeKnown)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const struct {
        const char* log;
        std::function<void(Database&)> write; // on an empty log, mark 0
        qint64 mark;
        qsizetype maxEntries;
        // nullopt differs from a value with empty ids: the first means the changes can't be known,
        // the second that there were none.
        std::optional<PromptChangeLog::Changes> expected;
    } cases[] = {
        {"empty", [](Database&) {}, 0, 10, PromptChangeLog::Changes{{}, 0}},
        {"entries after the mark, repeats once",
         [&](Database& db) {
             // These take seq 1 to 3. The set holds a once, yet the mark still moves to 3.
             for (const QUuid& id : {a, b, a})
                 note(db, id);
         },
         0, 10, PromptChangeLog::Changes{{a, b}, 3}},
        {"only the entries after the mark",
         [&](Database& db) {
             for (const QUuid& id : {a, a, b})
                 note(db, id);
         },
         2, 10, PromptChangeLog::Changes{{b}, 3}},
        {"nothing after the mark", [&](Database& db) { note(db, a); }, 1, 10, PromptChangeLog::Changes{{}, 1}},
        {"exactly the bound",
         [&](Database& db) {
             note(db, a);
             note(db, b);
         },
         0, 2, PromptChangeLog::Changes{{a, b}, 2}},
        {"more than the bound",
         [&](Database& db) {
             // Three entries exceed the bound of 2 although they name two prompts, so the bound
             // counts entries and not distinct ids.
             note(db, a);
             note(db, b);
             note(db, a);
         },
         0, 2, std::nullopt},
        {"entries after the mark deleted, later ones kept",
         [&](Database& db) {
             for (const QUuid& id : {a, b, a})
                 note(db, id);
             // A reader at mark 1 still needs seq 2. Returning only the surviving seq 3 would hide
             // the change to b.
             ASSERT_TRUE(db.exec("DELETE FROM prompt_change WHERE seq <= 2"));
         },
         1, 10, std::nullopt},
        {"entries after the mark deleted, none kept",
         [&](Database& db) {
             note(db, a);
             note(db, b);
             // The table is now as empty as in the first case, but seq 2 was given out after mark
             // 1, so an empty answer would be wrong.
             ASSERT_TRUE(db.exec("DELETE FROM prompt_change"));
         },
         1, 10, std::nullopt},
        {"a mark the log never reached", [&](Database& db) { note(db, a); }, 5, 10, std::nullopt},
        {"no log", [](Database& db) { ASSERT_TRUE(db.exec("DROP TABLE prompt_change")); }, 0, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        QTemporaryDir dir;
        QString error;
        std::unique_ptr<AppModelContainer> container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
        ASSERT_TRUE(container) << error.toStdString();
        Database& db = container->mainContext().database();
        ASSERT_NO_FATAL_FAILURE(c.write(db));
        const std::optional<PromptChangeLog::Changes> read = PromptChangeLog::readAfter(db, c.mark, c.maxEntries);
        // Checked before the contents, so c.expected is dereferenced only when both sides hold a
        // value.
        ASSERT_EQ(read.has_value(), c.expected.has_value());
        if (read) {
            EXPECT_EQ(read->ids, c.expected->ids);
            EXPECT_EQ(read->mark, c.expected->mark);
        }
    }
}

TEST(PromptChangeLog, TheMarkOutlivesDeletedEntriesAndPruningKeepsWhatFollows)
{
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<AppModelContainer> container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
    ASSERT_TRUE(container) << error.toStdString();
    Database& db = container->mainContext().database();
    EXPECT_EQ(PromptChangeLog::mark(db), 0);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    for (const QUuid& id : {a, a, b})
        note(db, id);
    EXPECT_EQ(PromptChangeLog::mark(db), 3);

    // The bound is inclusive for a reader at mark 2: seq 1 and 2 may go, seq 3 must stay readable.
    ASSERT_TRUE(PromptChangeLog::prune(db, 2));
    const std::optional<PromptChangeLog::Changes> rest = PromptChangeLog::readAfter(db, 2, 10);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->ids, QSet<QUuid>{b});

    ASSERT_TRUE(PromptChangeLog::prune(db, 3));
    EXPECT_EQ(PromptChangeLog::mark(db), 3) << "the highest entry is known after all were deleted";
    const std::optional<PromptChangeLog::Changes> none = PromptChangeLog::readAfter(db, 3, 10);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->ids.isEmpty());

    ASSERT_TRUE(db.exec("DROP TABLE prompt_change"));
    EXPECT_EQ(PromptChangeLog::mark(db), std::nullopt);
}
