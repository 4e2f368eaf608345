/*
 * Checks that ModelContext saves, reads, changes and deletes prompts together with their tags and
 * versions. Tests write through context() and read back through the same context, after reopen(),
 * through a second container or with plain SQLite on the file at storePath(), which separates what
 * is stored from what is merely held in memory. Some also count the container's changed signal,
 * expected once per commit and not at all after a failure. The last two tests cover the
 * whole-library read, which has to match the file after writes from this or another connection and
 * after a rollback.
 */
#include "StoreFixture.h"

#include "core/store/Database.h"

#include <QSignalSpy>
#include <sqlite3.h>
#include <stdexcept>

using namespace kestrum;
using kestrum::test::StoreFixture;

namespace {

using ModelContextTest = StoreFixture;

// Keeps the order of the list, so comparing the result checks the tag order as well as the names.
QStringList canonicals(const QList<TagEntity>& tags)
{
    QStringList names;
    for (const TagEntity& t : tags)
        names.append(t.canonical);
    return names;
}

// Covers the prompt's own values only; tags and versions have to be compared by the caller. Dates
// are compared as milliseconds since the epoch, so the time zone a value is held in makes no
// difference.
void expectSameAttributes(const PromptItem& a, const PromptItem& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.sourceApp, b.sourceApp);
    EXPECT_EQ(a.sourceBundleIdentifier, b.sourceBundleIdentifier);
    EXPECT_EQ(a.captureTypeRaw, b.captureTypeRaw);
    EXPECT_EQ(a.tagsStorage, b.tagsStorage);
    EXPECT_EQ(a.clickCount, b.clickCount);
    EXPECT_EQ(a.rating, b.rating);
    EXPECT_EQ(a.isFavorite, b.isFavorite);
    EXPECT_EQ(a.isArchived, b.isArchived);
    EXPECT_EQ(a.createdAt.toMSecsSinceEpoch(), b.createdAt.toMSecsSinceEpoch());
    EXPECT_EQ(a.textFilePath, b.textFilePath);
    EXPECT_EQ(a.imageFilePath, b.imageFilePath);
    EXPECT_EQ(a.ocrText, b.ocrText);
    EXPECT_EQ(a.annotationData, b.annotationData);
    EXPECT_EQ(a.currentVersionNumber, b.currentVersionNumber);
}

// The whole library as this context serves it against a fresh read of the
// same file through a second container: order, attributes, tags, versions.
void expectSameAsFreshRead(ModelContext& context, const QString& path)
{
    const std::optional<QList<PromptItem>> served = context.fetchAllPrompts();
    QString error;
    // The new container has made no earlier read that it could serve again, so its list shows what
    // the file holds.
    const std::unique_ptr<AppModelContainer> other = AppModelContainer::open(path, &error);
    ASSERT_TRUE(other) << error.toStdString();
    const std::optional<QList<PromptItem>> fresh = other->mainContext().fetchAllPrompts();
    ASSERT_TRUE(served);
    ASSERT_TRUE(fresh);
    // The size checks here and below are fatal because the loops index both lists with the same
    // counter; going on after a mismatch could read past the end of the shorter one.
    ASSERT_EQ(served->size(), fresh->size());
    for (qsizetype i = 0; i < fresh->size(); ++i) {
        const PromptItem& a = served->at(i);
        const PromptItem& b = fresh->at(i);
        expectSameAttributes(a, b);
        ASSERT_EQ(a.tagsRelation.size(), b.tagsRelation.size()) << i;
        for (qsizetype t = 0; t < b.tagsRelation.size(); ++t) {
            EXPECT_EQ(a.tagsRelation[t].id, b.tagsRelation[t].id);
            EXPECT_EQ(a.tagsRelation[t].canonical, b.tagsRelation[t].canonical);
            EXPECT_EQ(a.tagsRelation[t].translationsData(), b.tagsRelation[t].translationsData());
            EXPECT_EQ(a.tagsRelation[t].promptId, b.tagsRelation[t].promptId);
        }
        ASSERT_EQ(a.versions.size(), b.versions.size()) << i;
        for (qsizetype v = 0; v < b.versions.size(); ++v) {
            EXPECT_EQ(a.versions[v].id, b.versions[v].id);
            EXPECT_EQ(a.versions[v].versionNumber, b.versions[v].versionNumber);
            EXPECT_EQ(a.versions[v].promptId, b.versions[v].promptId);
        }
    }
}

// Raw SQL on the same file through a second connection, for checks the API
// does not offer on purpose.
qint64 countRows(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // Stays -1 when the file cannot be opened or the query fails, so an error is never mistaken
    // for a count of 0.
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

} // namespace

TEST_F(ModelContextTest, EveryAttributeSurvivesASaveAndAReopen)
{
    const PromptItem original = fullPrompt();
    ASSERT_TRUE(context().insertPrompt(original)) << context().lastError().toStdString();
    // Reopening between the write and the read makes the comparison depend on the file, not on
    // anything the first context still held.
    reopen();

    const std::optional<PromptItem> stored = context().fetchPrompt(original.id);
    ASSERT_TRUE(stored);
    expectSameAttributes(*stored, original);

    ASSERT_EQ(stored->tagsRelation.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const TagEntity& got = stored->tagsRelation[i];
        const TagEntity& want = original.tagsRelation[i];
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.canonical, want.canonical);
        EXPECT_EQ(got.translationsData(), want.translationsData());
        EXPECT_EQ(got.createdAt.toMSecsSinceEpoch(), want.createdAt.toMSecsSinceEpoch());
        EXPECT_EQ(got.colorHex, want.colorHex);
        EXPECT_EQ(got.promptId, original.id);
        // A fetched tag carries its translations as raw data. Neither the fetch nor the
        // translationsData() call above may have parsed them into the cache.
        EXPECT_FALSE(got.hasCachedTranslations());
    }
    ASSERT_EQ(stored->versions.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(stored->versions[i].id, original.versions[i].id);
        EXPECT_EQ(stored->versions[i].versionNumber, original.versions[i].versionNumber);
        EXPECT_EQ(stored->versions[i].textFilePath, original.versions[i].textFilePath);
        EXPECT_EQ(stored->versions[i].createdAt, original.versions[i].createdAt);
        EXPECT_EQ(stored->versions[i].characterCount, original.versions[i].characterCount);
        EXPECT_EQ(stored->versions[i].promptId, original.id);
    }
}

TEST_F(ModelContextTest, DefaultsAndAbsentValuesRoundTrip)
{
    // Only the id and the creation date are set; everything else keeps the defaults of PromptItem.
    PromptItem item;
    item.id = QUuid::createUuid();
    item.createdAt = QDateTime::currentDateTime();
    ASSERT_TRUE(context().insertPrompt(item));
    const std::optional<PromptItem> stored = context().fetchPrompt(item.id);
    ASSERT_TRUE(stored);
    expectSameAttributes(*stored, item);
    // The literal values pin the defaults themselves. The comparison above would still pass if a
    // default changed, because both sides would change together.
    EXPECT_EQ(stored->sourceApp, "Unknown");
    EXPECT_EQ(stored->captureTypeRaw, "text");
    EXPECT_EQ(stored->currentVersionNumber, 1);
    EXPECT_FALSE(stored->annotationData.has_value());
    EXPECT_TRUE(stored->tagsRelation.isEmpty());

    // Present-but-empty values stay distinct from absent ones.
    PromptItem empties = item;
    // Needs an id of its own, because a second insert under the first one would be rejected.
    empties.id = QUuid::createUuid();
    empties.sourceBundleIdentifier = QString("");
    empties.ocrText = QString("");
    // A null byte array inside an optional that has a value. Written as SQL NULL it would come
    // back as absent, so it has to be stored as an empty value.
    empties.annotationData = QByteArray();
    ASSERT_TRUE(context().insertPrompt(empties));
    const std::optional<PromptItem> back = context().fetchPrompt(empties.id);
    ASSERT_TRUE(back);
    // A missing optional does not equal QString(""), so this fails if the empty string was stored
    // as NULL.
    EXPECT_EQ(back->sourceBundleIdentifier, QString(""));
    EXPECT_EQ(back->ocrText, QString(""));
    ASSERT_TRUE(back->annotationData.has_value());
    EXPECT_TRUE(back->annotationData->isEmpty());
}

TEST_F(ModelContextTest, SchemaDefaultsFillColumnsARowLeavesOut)
{
    // Rows written by other code (older versions, restores) may omit columns.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO prompt_item (id, title, category, click_count, rating, created_at) "
                           "VALUES ('0F0E0D0C-0B0A-4909-8807-060504030201', 't', 'general', 1, 0, 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // The row was written with an upper-case id and is looked up from lower-case text. QUuid holds
    // no letter case, so the match depends on the context writing ids in upper case in its
    // queries.
    const std::optional<PromptItem> stored =
        context().fetchPrompt(QUuid::fromString(QStringLiteral("0f0e0d0c-0b0a-4909-8807-060504030201")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sourceApp, "Unknown");
    EXPECT_EQ(stored->captureTypeRaw, "text");
    // The INSERT names neither the tag text, the two flags nor the version number, so these values
    // come from the schema or from how the context reads the row.
    EXPECT_EQ(stored->tagsStorage, "");
    EXPECT_FALSE(stored->isFavorite);
    EXPECT_FALSE(stored->isArchived);
    EXPECT_EQ(stored->currentVersionNumber, 1);
    EXPECT_FALSE(stored->sourceBundleIdentifier.has_value());
}

TEST_F(ModelContextTest, IdsAreStoredUpperCaseHyphenated)
{
    const PromptItem item = fullPrompt({"x"});
    ASSERT_TRUE(context().insertPrompt(item));
    // QUuid::toString gives lower case, hence toUpper(). SQLite compares text by case unless told
    // otherwise, so the count is 1 only if the stored id has this exact form.
    const QString upper = item.id.toString(QUuid::WithoutBraces).toUpper();
    const QByteArray sql = "SELECT count(*) FROM prompt_item WHERE id = '" + upper.toLatin1() + "'";
    EXPECT_EQ(countRows(storePath(), sql.constData()), 1);
}

TEST_F(ModelContextTest, TagOrderIsKeptThroughSavesAndReplacements)
{
    // Not in alphabetical order, forwards or backwards, so a read that sorts by name cannot pass.
    const QStringList names = {"zeta", "alpha", "mid", "beta", "omega"};
    const PromptItem item = fullPrompt(names);
    ASSERT_TRUE(context().insertPrompt(item));
    // A second prompt with tags makes the whole-library read below share out the tag rows between
    // two owners without mixing them or losing their order.
    ASSERT_TRUE(context().insertPrompt(fullPrompt({"other", "aaa"})));

    EXPECT_EQ(canonicals(context().fetchPrompt(item.id)->tagsRelation), names);
    const std::optional<QList<PromptItem>> all = context().fetchAllPrompts();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2);
    EXPECT_EQ(canonicals(all->at(0).tagsRelation), names);
    EXPECT_EQ(canonicals(all->at(1).tagsRelation), QStringList({"other", "aaa"}));

    // Reversed, one dropped, one new.
    QList<TagEntity> next = {tag("new"), item.tagsRelation[4], item.tagsRelation[3], item.tagsRelation[1]};
    // Positions 4, 3 and 1 are omega, beta and alpha, so zeta and mid are the two left out. Reused
    // records have to take their new positions and not keep the old ones.
    ASSERT_TRUE(context().replaceTags(item.id, next));
    EXPECT_EQ(canonicals(context().fetchPrompt(item.id)->tagsRelation), QStringList({"new", "omega", "beta", "alpha"}));

    // The records dropped from the relation stay, without a prompt.
    const std::optional<QList<TagEntity>> orphans = context().fetchOrphanTags();
    ASSERT_TRUE(orphans);
    // The dropped tags come in their former order, zeta before mid, which is not the order of
    // their names.
    EXPECT_EQ(canonicals(*orphans), QStringList({"zeta", "mid"}));
}

TEST_F(ModelContextTest, DeletingAPromptCascadesVersionsAndOrphansTags)
{
    const PromptItem doomed = fullPrompt({"design", "code"});
    const PromptItem kept = fullPrompt({"design"});
    ASSERT_TRUE(context().insertPrompt(doomed));
    ASSERT_TRUE(context().insertPrompt(kept));
    // Two versions for each of the two prompts; the delete below must take exactly one prompt's
    // pair.
    ASSERT_EQ(countRows(storePath(), "SELECT count(*) FROM prompt_version"), 4);

    ASSERT_TRUE(context().deletePrompts({doomed.id}));

    EXPECT_FALSE(context().fetchPrompt(doomed.id));
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM prompt_version"), 2);
    const std::optional<QList<TagEntity>> orphans = context().fetchOrphanTags();
    ASSERT_TRUE(orphans);
    EXPECT_EQ(canonicals(*orphans), QStringList({"design", "code"}));
    for (const TagEntity& t : *orphans)
        EXPECT_FALSE(t.promptId.has_value());

    // The same name on the other prompt is its own record and stays linked.
    const std::optional<PromptItem> other = context().fetchPrompt(kept.id);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->tagsRelation.size(), 1);
    EXPECT_EQ(other->tagsRelation[0].id, kept.tagsRelation[0].id);
    EXPECT_NE(other->tagsRelation[0].id, doomed.tagsRelation[0].id);
    EXPECT_EQ(other->versions.size(), 2);
    // Two orphans, design and code, plus the design record of the kept prompt: deleting a prompt
    // unlinks its tags but removes no tag record.
    EXPECT_EQ(context().fetchAllTags()->size(), 3);
}

TEST_F(ModelContextTest, ADuplicateIdIsRejectedAndChangesNothing)
{
    const PromptItem first = fullPrompt({"one"});
    ASSERT_TRUE(context().insertPrompt(first));

    PromptItem clash = fullPrompt({"two", "three"});
    clash.id = first.id;
    clash.title = "clash";
    // The clash brings its own tags and versions, so the row counts below show whether any part of
    // the refused insert stayed behind.
    EXPECT_FALSE(context().insertPrompt(clash));
    EXPECT_FALSE(context().lastError().isEmpty());

    const std::optional<QList<PromptItem>> all = context().fetchAllPrompts();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1);
    EXPECT_EQ(all->at(0).title, first.title);
    EXPECT_EQ(canonicals(all->at(0).tagsRelation), QStringList({"one"}));
    // Only "one" is there; "two" and "three" went with the refused prompt.
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM tag_entity"), 1);
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM prompt_version"), 2);

    PromptItem noId = fullPrompt();
    // A null id is refused as well, although no stored row has it.
    noId.id = QUuid();
    EXPECT_FALSE(context().insertPrompt(noId));
}

TEST_F(ModelContextTest, AFailedSaveInsideAPromptLeavesNoTagRows)
{
    // The second version repeats an id: the whole insert must go, tags included.
    PromptItem item = fullPrompt({"a", "b"});
    item.versions[1].id = item.versions[0].id;
    EXPECT_FALSE(context().insertPrompt(item));
    // Counted over a separate connection, so this sees what is committed to the file and not what
    // the context may hold.
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM prompt_item"), 0);
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM tag_entity"), 0);
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM prompt_version"), 0);
}

TEST_F(ModelContextTest, ATransactionRollsBackEverythingWhenItFails)
{
    const PromptItem existing = fullPrompt({"keep"});
    ASSERT_TRUE(context().insertPrompt(existing));
    // Created after the first insert, so its count starts at 0 for the groups below.
    QSignalSpy changed(container.get(), &AppModelContainer::changed);

    const PromptItem a = fullPrompt({"a"});
    const PromptItem b = fullPrompt({"b"});
    // Each && goes on only if the write before it succeeded, so the final false is reached with
    // all three writes done and still has to undo them.
    EXPECT_FALSE(context().transaction([&] {
        return context().insertPrompt(a) && context().deletePrompts({existing.id}) && context().insertPrompt(b)
            && false; // the caller gives up after all three writes
    }));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(context().fetchPrompt(a.id));
    EXPECT_FALSE(context().fetchPrompt(b.id));
    ASSERT_TRUE(context().fetchPrompt(existing.id));
    // The delete inside the group had cut this tag loose; the rollback has to restore the link as
    // well as the prompt row.
    EXPECT_EQ(context().fetchPrompt(existing.id)->tagsRelation.size(), 1);

    // A failing write inside stops the group: the earlier write goes too.
    PromptItem dup = fullPrompt();
    dup.id = existing.id;
    EXPECT_FALSE(context().transaction([&] { return context().insertPrompt(a) && context().insertPrompt(dup); }));
    // The error of the write that failed must outlast the rollback, or the caller could not tell
    // why the group was given up.
    EXPECT_FALSE(context().lastError().isEmpty());
    EXPECT_FALSE(context().fetchPrompt(a.id));

    // An exception rolls back as well and reaches the caller.
    EXPECT_THROW(context().transaction([&]() -> bool {
        context().insertPrompt(a);
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_FALSE(context().fetchPrompt(a.id));

    // And a group that succeeds commits once.
    EXPECT_TRUE(context().transaction([&] { return context().insertPrompt(a) && context().insertPrompt(b); }));
    // Two inserts, one signal. The spy has been counting since before the failed groups, so this
    // also shows that none of those sent one.
    EXPECT_EQ(changed.count(), 1);
    // The existing prompt plus a and b. The same a could be inserted now because each earlier
    // attempt was undone completely.
    EXPECT_EQ(context().fetchAllPrompts()->size(), 3);
}

TEST_F(ModelContextTest, ChangedFollowsEveryCommitAndNoFailure)
{
    QSignalSpy changed(container.get(), &AppModelContainer::changed);
    PromptItem item = fullPrompt({"x"});
    ASSERT_TRUE(context().insertPrompt(item));
    EXPECT_EQ(changed.count(), 1);
    // The id is stored by now, so this insert fails, and the count has to stay at 1.
    EXPECT_FALSE(context().insertPrompt(item));
    EXPECT_EQ(changed.count(), 1);
    item.rating = 5;
    ASSERT_TRUE(context().updatePrompt(item));
    EXPECT_EQ(changed.count(), 2);
    ASSERT_TRUE(context().deletePrompts({item.id}));
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ModelContextTest, UpdateWritesAttributesButNeverRecreatesADeletedPrompt)
{
    PromptItem item = fullPrompt({"x"});
    ASSERT_TRUE(context().insertPrompt(item));

    item.title = "Renamed";
    item.category = "writing";
    item.tagsStorage = "y";
    item.clickCount = 8;
    item.isFavorite = false;
    // Clearing an optional has to overwrite the stored text with NULL; an update that skipped
    // absent values would leave the old one in place.
    item.sourceBundleIdentifier.reset();
    item.annotationData = QByteArray("{}");
    // One millisecond is the smallest step the comparison can see, so a date left out of the
    // update or cut to seconds is noticed.
    item.createdAt = item.createdAt.addMSecs(1);
    ASSERT_TRUE(context().updatePrompt(item));
    std::optional<PromptItem> stored = context().fetchPrompt(item.id);
    ASSERT_TRUE(stored);
    expectSameAttributes(*stored, item);
    // Attributes only: the relation is untouched.
    EXPECT_EQ(canonicals(stored->tagsRelation), QStringList({"x"}));

    ASSERT_TRUE(context().deletePrompts({item.id}));
    // With the row gone the update has to report failure, since succeeding without effect would
    // hide the loss from the caller.
    EXPECT_FALSE(context().updatePrompt(item));
    EXPECT_FALSE(context().lastError().isEmpty());
    EXPECT_FALSE(context().fetchPrompt(item.id));
    EXPECT_FALSE(context().replaceTags(item.id, {tag("z")}));
    // The new tag must not be written when its prompt is missing, or a refused replacement would
    // leave an orphan record.
    EXPECT_EQ(countRows(storePath(), "SELECT count(*) FROM tag_entity WHERE canonical = 'z'"), 0);
}

TEST_F(ModelContextTest, TagRecordsCanBeUpdatedAndDeleted)
{
    const PromptItem item = fullPrompt({"one", "two", "three"});
    ASSERT_TRUE(context().insertPrompt(item));

    TagEntity renamed = item.tagsRelation[1];
    renamed.canonical = "deux";
    renamed.setTranslations({{"fr", "deux"}});
    renamed.colorHex = "";
    // Changes the record in place: the renamed tag keeps its id, its prompt and its position
    // before "three".
    ASSERT_TRUE(context().updateTag(renamed));
    ASSERT_TRUE(context().deleteTags({item.tagsRelation[0].id}));

    const std::optional<PromptItem> stored = context().fetchPrompt(item.id);
    ASSERT_TRUE(stored);
    // With the first tag deleted, the renamed one moves up from index 1 to index 0, which the
    // checks below use.
    EXPECT_EQ(canonicals(stored->tagsRelation), QStringList({"deux", "three"}));
    EXPECT_EQ(stored->tagsRelation[0].translations(), (TagEntity::Translations{{"fr", "deux"}}));
    EXPECT_EQ(stored->tagsRelation[0].colorHex, "");

    TagEntity gone = item.tagsRelation[0];
    // An update of a deleted record fails and does not create it again.
    EXPECT_FALSE(context().updateTag(gone));
}

TEST_F(ModelContextTest, OrphanTagsComeInBatches)
{
    for (int i = 0; i < 5; ++i) {
        const PromptItem p = fullPrompt({QString("t%1").arg(i)});
        ASSERT_TRUE(context().insertPrompt(p));
        // Deleting the prompt leaves its single tag as an orphan, so the loop makes t0 to t4 in
        // that order.
        ASSERT_TRUE(context().deletePrompts({p.id}));
    }
    const std::optional<QList<TagEntity>> firstBatch = context().fetchOrphanTags(2);
    ASSERT_TRUE(firstBatch);
    EXPECT_EQ(canonicals(*firstBatch), QStringList({"t0", "t1"}));
    QList<QUuid> ids;
    for (const TagEntity& t : *firstBatch)
        ids.append(t.id);
    // The batch has to be deleted before the next fetch; fetching alone takes nothing away, so the
    // same two tags would come again.
    ASSERT_TRUE(context().deleteTags(ids));
    EXPECT_EQ(canonicals(*context().fetchOrphanTags()), QStringList({"t2", "t3", "t4"}));
}

TEST_F(ModelContextTest, OrphanTagsDeletedOldestFirstUpToTheLimit)
{
    // Five orphans t0..t4 and one record that keeps its prompt.
    for (int i = 0; i < 5; ++i) {
        const PromptItem p = fullPrompt({QString("t%1").arg(i)});
        ASSERT_TRUE(context().insertPrompt(p));
        ASSERT_TRUE(context().deletePrompts({p.id}));
    }
    const PromptItem kept = fullPrompt({"kept"});
    ASSERT_TRUE(context().insertPrompt(kept));

    struct Case {
        qint64 limit;
        qint64 deleted;
        QStringList left;
        int commits;
    };
    // The cases run in order on what the one before left: 5 orphans less 2 leaves 3, less 1 leaves
    // 2, and a limit of 5 then finds only those 2. The last case finds none and must not commit.
    const QList<Case> cases{
        {2, 2, {"t2", "t3", "t4"}, 1},
        {1, 1, {"t3", "t4"}, 1},
        {5, 2, {}, 1},
        {5, 0, {}, 0}, // nothing left: nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // A new spy for each case, so the commits of earlier cases are not counted again.
        QSignalSpy commits(container.get(), &AppModelContainer::changed);
        const std::optional<qint64> deleted = context().deleteOrphanTags(c.limit);
        // The optional tells a failed call from a successful one that deleted 0 records.
        ASSERT_TRUE(deleted) << context().lastError().toStdString();
        EXPECT_EQ(*deleted, c.deleted);
        EXPECT_EQ(canonicals(*context().fetchOrphanTags()), c.left);
        EXPECT_EQ(commits.count(), c.commits);
    }
    const std::optional<PromptItem> stored = context().fetchPrompt(kept.id);
    ASSERT_TRUE(stored);
    // The tag that still has a prompt is never touched, even where the limit was higher than the
    // number of orphans.
    EXPECT_EQ(canonicals(stored->tagsRelation), QStringList({"kept"}));
}

TEST_F(ModelContextTest, MalformedTranslationsInTheStoreReadAsEmpty)
{
    PromptItem item = fullPrompt({"x"});
    // Valid JSON, but the translation is a number where a text is expected. The stored data has to
    // come back unchanged, while the parsed view of it is empty.
    item.tagsRelation[0].setTranslationsData(R"({"en":5})");
    ASSERT_TRUE(context().insertPrompt(item));
    const std::optional<PromptItem> stored = context().fetchPrompt(item.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tagsRelation[0].translationsData(), R"({"en":5})");
    EXPECT_TRUE(stored->tagsRelation[0].translations().isEmpty());
}

TEST_F(ModelContextTest, DatesKeepTheirMilliseconds)
{
    PromptItem item = fullPrompt({});
    // The last millisecond of a leap day: rounding up to a second would give 1 March, and cutting
    // to seconds would lose the 999.
    item.createdAt = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC);
    ASSERT_TRUE(context().insertPrompt(item));
    EXPECT_EQ(context().fetchPrompt(item.id)->createdAt, item.createdAt);
}

TEST_F(ModelContextTest, TheWholeLibraryIsReadAgainAfterAnyWrite)
{
    const PromptItem a = fullPrompt({"one"});
    ASSERT_TRUE(context().insertPrompt(a));
    // This first read gives the context a result it could keep, which the writes below then make
    // out of date.
    ASSERT_EQ(context().fetchAllPrompts()->size(), 1);

    // Writes through another connection: a prompt, a tag rename, a version.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath()).constData(), &db), SQLITE_OK);
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    ASSERT_EQ(exec("INSERT INTO prompt_item (id, title, category, click_count, rating, created_at) "
                   "VALUES ('0F0E0D0C-0B0A-4909-8807-060504030201', 't', 'general', 1, 0, 0)"),
              SQLITE_OK);
    // Nothing was called on the context between the foreign write and this read, so the context
    // has to notice the change by itself.
    EXPECT_EQ(context().fetchAllPrompts()->size(), 2);
    // A rename changes no number of rows, so a check that compared counts alone would still serve
    // the old name.
    ASSERT_EQ(exec("UPDATE tag_entity SET canonical = 'renamed'"), SQLITE_OK);
    const auto renamed = context().fetchAllPrompts();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(canonicals(renamed->first().tagsRelation), QStringList({"renamed"}));
    ASSERT_FALSE(renamed->first().versions.isEmpty());
    ASSERT_EQ(exec("DELETE FROM prompt_version"), SQLITE_OK);
    EXPECT_TRUE(context().fetchAllPrompts()->first().versions.isEmpty());
    sqlite3_close(db);

    // A read inside a group of writes that is rolled back leaves nothing
    // behind that a later read with the same counter could be served from.
    const PromptItem b = fullPrompt({"two"});
    // The read inside the group must see the uncommitted b, hence 3 prompts, and that result must
    // not be kept once the group is undone.
    EXPECT_FALSE(context().transaction([&] {
        EXPECT_TRUE(context().insertPrompt(b));
        EXPECT_EQ(context().fetchAllPrompts()->size(), 3);
        return false;
    }));
    EXPECT_EQ(context().fetchAllPrompts()->size(), 2);
    const PromptItem c = fullPrompt({"three"});
    ASSERT_TRUE(context().insertPrompt(c));
    const auto last = context().fetchAllPrompts();
    ASSERT_EQ(last->size(), 3);
    // The read inside the group also had 3 prompts, with b where c is now. Only the id shows that
    // the undone list is not being served.
    EXPECT_EQ(last->last().id, c.id);
}

TEST_F(ModelContextTest, TheKeptLibraryReadFollowsThisContextsInserts)
{
    const PromptItem first = fullPrompt({"one", "two"});
    ASSERT_TRUE(context().insertPrompt(first));
    // Reads the library once before the inserts, so that there is a result for them to bring up to
    // date.
    ASSERT_EQ(context().fetchAllPrompts()->size(), 1);

    // A plain insert, read twice: once kept up to date, once served again.
    ASSERT_TRUE(context().insertPrompt(fullPrompt({"three"})));
    expectSameAsFreshRead(context(), storePath());
    expectSameAsFreshRead(context(), storePath());

    // An insert that takes a stored tag record over from the first prompt.
    PromptItem mover = fullPrompt({});
    // The record is the first prompt's "two" with its id unchanged. Inserting it moves the link,
    // so the entry of the first prompt changes too and appending the new prompt to a kept list
    // would not be enough.
    mover.tagsRelation = {first.tagsRelation.at(1), tag("four")};
    ASSERT_TRUE(context().insertPrompt(mover));
    expectSameAsFreshRead(context(), storePath());
    EXPECT_EQ(canonicals(context().fetchAllPrompts()->first().tagsRelation), QStringList({"one"}));

    // Inserts inside a group of writes that is rolled back, then committed.
    EXPECT_FALSE(context().transaction([&] { return context().insertPrompt(fullPrompt({"five"})) && false; }));
    expectSameAsFreshRead(context(), storePath());
    // The first prompt, the one tagged "three" and the mover; the prompt tagged "five" went with
    // its group.
    EXPECT_EQ(context().fetchAllPrompts()->size(), 3);
    EXPECT_TRUE(context().transaction([&] { return context().insertPrompt(fullPrompt({"six"})); }));
    expectSameAsFreshRead(context(), storePath());
    EXPECT_EQ(context().fetchAllPrompts()->size(), 4);

    // A failed insert (a stored id) leaves the kept read as the store is.
    EXPECT_FALSE(context().insertPrompt(first));
    // The refused prompt must not appear twice in the served list, and the tag it lost to the
    // mover must not return to it.
    expectSameAsFreshRead(context(), storePath());
}
