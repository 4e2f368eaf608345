/*
 * Checks the prompt_change log, in which database triggers note the prompt behind each write to
 * prompt_item and tag_entity. The test first turns a current store back into one without the log,
 * reopens it to have it upgraded, and then writes through two connections. Before each write it
 * takes the highest seq, and afterwards it collects the prompt ids logged beyond that mark. Both
 * connections must report the same set.
 */
#include "StoreFixture.h"

#include "core/store/Database.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreSchema.h"

#include <QSet>
#include <functional>

using namespace kestrum;
using namespace kestrum::test;

namespace {

class ChangeLogSchema : public StoreFixture {
protected:
    // Ids of the prompts logged after seq, which is itself excluded. One write may log a prompt in
    // several rows, and the set folds them. The loop ends on any step that is not a row, so the
    // check for Done tells a finished query from a failed one.
    QSet<QUuid> loggedAfter(Database& db, qint64 seq)
    {
        Statement st = db.prepare("SELECT prompt_id FROM prompt_change WHERE seq > ?1");
        st.bind(1, seq);
        QSet<QUuid> ids;
        Statement::Step step = st.step();
        for (; step == Statement::Step::Row; step = st.step())
            ids.insert(st.uuid(0));
        EXPECT_EQ(step, Statement::Step::Done) << st.errorMessage().toStdString();
        return ids;
    }
    // The aggregate gives one row even for an empty log, where coalesce turns the NULL maximum
    // into 0.
    qint64 lastSeq(Database& db)
    {
        Statement st = db.prepare("SELECT coalesce(max(seq), 0) FROM prompt_change");
        EXPECT_EQ(st.step(), Statement::Step::Row) << st.errorMessage().toStdString();
        return st.integer(0);
    }
};

} // namespace

// A store of the schema before the change log gains it on opening, and from
// then on the writes of every connection note the prompts they touched.
TEST_F(ChangeLogSchema, AnOlderStoreGainsTheLogAndEveryConnectionsWritesAreNoted)
{
    PromptItem old = fullPrompt({"alpha"});
    ASSERT_TRUE(context().insertPrompt(old));
    // Closes the store before its schema is altered through a plain connection; the reopen further
    // down then finds the older version.
    container.reset();
    {
        QString error;
        std::unique_ptr<Database> db = Database::open(storePath(), false, &error);
        ASSERT_TRUE(db) << error.toStdString();
        // The triggers sit on prompt_item and tag_entity, so dropping the log table alone would
        // leave them behind; they are dropped by name. Setting user_version back to 4 is what
        // makes the next opening run the upgrade.
        ASSERT_TRUE(db->exec("DROP TABLE prompt_change;"
                             "DROP TRIGGER prompt_item_change_inserted; DROP TRIGGER prompt_item_change_updated;"
                             "DROP TRIGGER prompt_item_change_deleted; DROP TRIGGER tag_entity_change_inserted;"
                             "DROP TRIGGER tag_entity_change_updated; DROP TRIGGER tag_entity_change_deleted;"
                             "PRAGMA user_version = 4",
                             &error))
            << error.toStdString();
        EXPECT_EQ(StoreSchema::currentVersion(*db), 4);
    }
    reopen();
    EXPECT_EQ(StoreSchema::currentVersion(context().database()), StoreSchema::latestVersion());
    EXPECT_EQ(StoreSchema::latestVersion(), 6);
    ASSERT_TRUE(context().fetchPrompt(old.id)) << "the data is kept";

    QString error;
    std::unique_ptr<Database> db = AppModelContainer::openConnection(storePath(), &error);
    ASSERT_TRUE(db) << error.toStdString();
    ModelContext other(*db);
    // The older prompt is already in the store, yet the upgrade writes no entry for it: only later
    // changes are logged.
    EXPECT_EQ(lastSeq(*db), 0) << "the log starts empty";

    const PromptItem fresh = fullPrompt({"beta", "gamma"});
    const TagEntity freshTag = fresh.tagsRelation[0];
    // The cases run in order on one store and build on each other: the prompt inserted first is
    // edited, loses a tag to the older prompt and is deleted last.
    const struct {
        const char* write;
        std::function<bool()> run;
        QSet<QUuid> noted;
    } cases[] = {
        {"a new prompt with tags", [&] { return context().insertPrompt(fresh); }, {fresh.id}},
        {"an edit by another connection",
         [&] {
             PromptItem edited = fresh;
             // fullPrompt sets isArchived, so false is a real change.
             edited.isArchived = false;
             return other.updatePrompt(edited);
         },
         {fresh.id}},
        {"new tags for the older prompt", [&] { return other.replaceTags(old.id, {tag("delta")}); }, {old.id}},
        {"a tag renamed",
         [&] {
             TagEntity renamed = freshTag;
             renamed.canonical = QStringLiteral("renamed");
             return other.updateTag(renamed);
         },
         {fresh.id}},
        {"a tag moved to the other prompt",
         [&] {
             // Moving a tag concerns two prompts, the one it leaves and the one it joins, so both
             // ids are expected from this single update.
             Statement st = db->prepare("UPDATE tag_entity SET prompt_id = ?1 WHERE id = ?2");
             st.bindUuid(1, old.id);
             st.bindUuid(2, freshTag.id);
             // An UPDATE that matches no row also ends with Done; the count of one proves that the
             // tag was found.
             return st.step() == Statement::Step::Done && db->changes() == 1;
         },
         {fresh.id, old.id}},
        {"a tag of no prompt",
         [&] {
             // The row has no prompt_id, so its insert, update and delete must all leave the log
             // without an id to report.
             return db->exec("INSERT INTO tag_entity (id, canonical, translations_data, created_at)"
                             " VALUES ('loose', 'loose', '{}', 0);"
                             "UPDATE tag_entity SET color_hex = '123456' WHERE id = 'loose';"
                             "DELETE FROM tag_entity WHERE id = 'loose'");
         },
         {}},
        {"a prompt deleted", [&] { return other.deletePrompts({fresh.id}); }, {fresh.id}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        const qint64 before = lastSeq(*db);
        // A case may write through either context, so a failure prints the errors of both.
        ASSERT_TRUE(c.run()) << other.lastError().toStdString() << context().lastError().toStdString();
        EXPECT_EQ(loggedAfter(*db, before), c.noted);
        EXPECT_EQ(loggedAfter(context().database(), before), c.noted) << "seen the same by the main connection";
    }
}
