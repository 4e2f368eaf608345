/*
 * Checks what renaming, deleting and recolouring a tag group do to the store and to the colour map
 * in the defaults. The fixture's rename() and remove() have two steps: the records change in a
 * StoreWorker run, and the colour follows only if that run succeeded. Recolouring takes the
 * context and the defaults in one call. The tests then read back records, each prompt's tag
 * relation and its tagsStorage text, and the colours. The failure tests at the end make the store
 * refuse a write and expect all of these unchanged.
 */
#include "TagLibraryFixture.h"
#include "core/l10n/ColorVersion.h"
#include "core/l10n/TagColorManager.h"
#include "core/tagmanager/TagListSource.h"
#include "core/store/StoreWorker.h"
#include "core/tagmanager/TagOperations.h"

#include <QFile>
#include <sqlite3.h>

using namespace kestrum;
using kestrum::test::TagLibraryFixture;

class TagOperationsTest : public TagLibraryFixture {
protected:
    // The group shown as `display` in an English window.
    TagEntry entry(const QString& display)
    {
        // A new source for each call, so the entry shows the store as it is now. The returned copy
        // does not follow later writes, which the test with deleted records makes use of.
        TagListSource source(context(), "en");
        const QList<TagEntry> entries = source.entries({}).value();
        for (const TagEntry& e : entries) {
            if (e.display == display)
                return e;
        }
        // ADD_FAILURE records the failure without stopping the test, so an empty entry goes back
        // to the caller.
        ADD_FAILURE() << "no entry " << display.toStdString();
        return {};
    }

    QStringList canonicalNames(const QUuid& promptId)
    {
        // In the relation's order, which the tests compare with the order of lines in tagsStorage.
        QStringList names;
        for (const TagEntity& t : stored(promptId).tagsRelation)
            names.append(t.canonical);
        return names;
    }

    StringMap colors() { return TagColorManager::storage(*defaults); }

    // The store part on a connection of its own, as a worker runs it, then
    // the colour on this thread once it committed.
    bool rename(const TagEntry& e, const QString& typed)
    {
        // Gives the name to store, or nothing when the typed text is no change. In that case
        // neither the store nor the colours are touched.
        const std::optional<QString> name = TagOperations::renamedName(e.display, typed);
        if (!name)
            return false;
        // The new name's translation goes under this language, which falls back to "en". It is
        // separate from the English window that entry() uses to find the group.
        const QString language = defaults->string("appLanguage", "en");
        const StoreWorker::Outcome outcome = StoreWorker::run(container->path(), [&](ModelContext& c) {
            return TagOperations::renameRecords(c, e.recordIds, *name, language).has_value();
        });
        // The colour map lives in the defaults, outside the store's transaction, so a rollback
        // could not undo a change to it. It may move only after the store part has succeeded.
        if (outcome.ok)
            TagOperations::moveColor(*defaults, e.display, *name);
        return outcome.ok;
    }
    bool remove(const TagEntry& e)
    {
        const StoreWorker::Outcome outcome = StoreWorker::run(
            container->path(), [&](ModelContext& c) { return TagOperations::removeRecords(c, e.recordIds).has_value(); });
        // As with renaming, the colour goes only once the records are really gone.
        if (outcome.ok)
            TagOperations::dropColor(*defaults, e.display);
        return outcome.ok;
    }
    QList<TagEntity> allTags() { return context().fetchAllTags().value(); }
};

TEST_F(TagOperationsTest, RenameRelabelsEveryRecordAndRebuildsTheTagLists)
{
    // The colour is set for "Design" and read back under "design" below.
    TagColorManager::setColor("FF0000", "Design", *defaults);
    const PromptItem a = addPrompt({tag("zfirst"), tag("Design", {{"en", "Design"}, {"ru", "dizain"}})});
    // An archived screenshot prompt, and after it an orphan: a rename reaches the records of the
    // whole group, not just those of ordinary prompts.
    const PromptItem b = addPrompt({tag("Design", {{"en", "Design"}})},
                                   {.source = "Mail", .category = "code", .type = "screenshot", .archived = true});
    const TagEntity orphan = addOrphan(tag("Design", {{"en", "Design"}}));
    defaults->setValue("appLanguage", "de");

    ASSERT_TRUE(rename(entry("Design"), "  design \n"));

    EXPECT_EQ(canonicalNames(a.id), (QStringList{"zfirst", "design"}));
    EXPECT_EQ(stored(a.id).tagsStorage, "zfirst\ndesign");
    EXPECT_EQ(stored(b.id).tagsStorage, "design");
    // The old English and Russian translations are replaced, not added to. What remains is the new
    // name under the language set above, for the orphan as well.
    for (const TagEntity& t : allTags()) {
        if (t.canonical == "design") {
            EXPECT_EQ(t.translationsData(), R"({"de":"design"})");
        }
    }
    // A change of letter case only keeps the colour.
    EXPECT_EQ(colors().value("design"), "FF0000");
    // The same record under its new name: renaming neither deletes an orphan nor gives it a
    // prompt.
    const std::optional<QList<TagEntity>> orphans = context().fetchOrphanTags();
    ASSERT_EQ(orphans->size(), 1);
    EXPECT_EQ(orphans->at(0).id, orphan.id);
    EXPECT_EQ(orphans->at(0).canonical, "design");
}

// With no appLanguage set, the translation goes under "en". The typed "Znew" is stored in lower
// case, both as the name and as the translation.
TEST_F(TagOperationsTest, RenameTranslationGoesUnderEnglishWithoutALanguageSetting)
{
    addPrompt({tag("zold")});
    ASSERT_TRUE(rename(entry("zold"), "Znew"));
    const QList<TagEntity> all = context().fetchAllTags().value();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].canonical, "znew");
    EXPECT_EQ(all[0].translationsData(), R"({"en":"znew"})");
}

TEST_F(TagOperationsTest, RenameOntoAnExistingTagLeavesNoPromptWithItTwice)
{
    // After the rename this prompt would hold "zbeta" twice, at the first and the last place. One
    // record has to go, and the expected order, "zmid" before "zbeta", shows that the last place
    // stays.
    const PromptItem both = addPrompt({tag("zalpha"), tag("zmid"), tag("zbeta")});
    const PromptItem onlyA = addPrompt({tag("zalpha")});
    const PromptItem onlyB = addPrompt({tag("zbeta")});

    ASSERT_TRUE(rename(entry("zalpha"), "zbeta"));

    EXPECT_EQ(canonicalNames(both.id), (QStringList{"zmid", "zbeta"}));
    EXPECT_EQ(stored(both.id).tagsStorage, "zmid\nzbeta");
    EXPECT_EQ(canonicalNames(onlyA.id), QStringList{"zbeta"});
    EXPECT_EQ(canonicalNames(onlyB.id), QStringList{"zbeta"});
    // The dropped record is gone, not left as an orphan.
    EXPECT_EQ(context().fetchAllTags()->size(), 4);
    EXPECT_TRUE(context().fetchOrphanTags()->isEmpty());

    TagListSource source(context(), "en");
    const QList<TagEntry> entries = source.entries({}).value();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].display, "zbeta");
    EXPECT_EQ(entries[0].count, 3);
}

TEST_F(TagOperationsTest, RenameMovesTheColour)
{
    TagColorManager::setColor("00FF00", "zold", *defaults);
    TagColorManager::setColor("0000FF", "ztaken", *defaults);
    TagColorManager::setColor("ABCDEF", "zplain", *defaults);
    addPrompt({tag("zold"), tag("zuncoloured"), tag("zplain")});

    // The group brings its own colour along: 00FF00 replaces the 0000FF that "ztaken" had, and the
    // old name's entry leaves the map.
    ASSERT_TRUE(rename(entry("zold"), "ztaken"));
    EXPECT_EQ(colors().value("ztaken"), "00FF00");
    EXPECT_FALSE(colors().contains("zold"));

    // Without a colour of its own the group takes the new name's colour.
    ASSERT_TRUE(rename(entry("zuncoloured"), "zplain"));
    EXPECT_EQ(colors().value("zplain"), "ABCDEF");
}

TEST_F(TagOperationsTest, RenameToNothingNewChangesNothing)
{
    addPrompt({tag("Zname", {{"en", "Zname"}})});
    // The serial and the colour version are noted first. If they stay equal, the store and the
    // colour map were not written at all, which comparing the contents would not prove.
    const qint64 serial = context().writeSerial().value();
    const qint64 version = ColorVersion::value(*defaults);
    // Empty, just blanks, the same name, and the same name with blanks around it. A change of
    // letter case is not in this list, because it does count as a rename.
    for (const QString& name : {QString(""), QString("  \n "), QString("Zname"), QString(" Zname ")})
        EXPECT_FALSE(rename(entry("Zname"), name)) << name.toStdString();
    EXPECT_EQ(context().writeSerial().value(), serial);
    EXPECT_EQ(ColorVersion::value(*defaults), version);
}

TEST_F(TagOperationsTest, DeleteRemovesTheGroupEverywhere)
{
    TagColorManager::setColor("FF0000", "zgone", *defaults);
    const PromptItem a = addPrompt({tag("zone"), tag("zgone"), tag("ztwo")});
    // An archived screenshot prompt whose one tag is deleted: the prompt stays, with an empty
    // relation and an empty tagsStorage.
    const PromptItem b = addPrompt({tag("zgone")}, {.source = "X", .category = "c", .type = "screenshot", .archived = true});
    const PromptItem untouched = addPrompt({tag("zone")});
    addOrphan(tag("zgone"));

    ASSERT_TRUE(remove(entry("zgone")));

    EXPECT_EQ(canonicalNames(a.id), (QStringList{"zone", "ztwo"}));
    EXPECT_EQ(stored(a.id).tagsStorage, "zone\nztwo");
    EXPECT_TRUE(stored(b.id).tagsRelation.isEmpty());
    EXPECT_EQ(stored(b.id).tagsStorage, "");
    EXPECT_EQ(stored(untouched.id).tagsStorage, "zone");
    EXPECT_TRUE(context().fetchOrphanTags()->isEmpty());
    // Six records were stored and three were "zgone", the orphan among them. "zone" twice and
    // "ztwo" are left.
    EXPECT_EQ(context().fetchAllTags()->size(), 3);
    EXPECT_FALSE(colors().contains("zgone"));
}

TEST_F(TagOperationsTest, RecolourStoresTheNormalisedColourInTheMapAndEveryRecord)
{
    // One record with another colour, one with none and an orphan, so the new colour has to
    // replace, fill in and reach beyond prompts.
    addPrompt({tag("zpaint", {}, "111111")});
    addPrompt({tag("zpaint")});
    addOrphan(tag("zpaint"));
    const qint64 version = ColorVersion::value(*defaults);

    // The blank and the # are dropped, and the digits keep their letter case: " #ab12cd" is stored
    // as "ab12cd".
    ASSERT_TRUE(TagOperations::recolor(context(), *defaults, entry("zpaint"), " #ab12cd"));
    EXPECT_EQ(colors().value("zpaint"), "ab12cd");
    for (const TagEntity& t : allTags())
        EXPECT_EQ(t.colorHex, "ab12cd");
    EXPECT_GT(ColorVersion::value(*defaults), version);

    // An empty colour takes the name out of the map instead of storing an empty value there, and
    // clears the colour on the records.
    ASSERT_TRUE(TagOperations::recolor(context(), *defaults, entry("zpaint"), ""));
    EXPECT_FALSE(colors().contains("zpaint"));
    for (const TagEntity& t : allTags())
        EXPECT_EQ(t.colorHex, "");
}

TEST_F(TagOperationsTest, SkipsRecordsDeletedSinceTheListWasLoaded)
{
    const PromptItem a = addPrompt({tag("zstale")});
    const PromptItem b = addPrompt({tag("zstale")});
    // Holds the ids of both records. Deleting the prompt leaves its tag as an orphan, so the
    // record needs a deletion of its own before the second id points to nothing.
    const TagEntry loaded = entry("zstale");
    ASSERT_TRUE(context().deletePrompts({b.id}));
    ASSERT_TRUE(context().deleteTags({context().fetchOrphanTags()->at(0).id}));

    // The missing id must not make the rename fail: the record that still exists gets the new
    // name, and no record is made for the other.
    ASSERT_TRUE(rename(loaded, "zfresh"));
    EXPECT_EQ(stored(a.id).tagsStorage, "zfresh");
    EXPECT_EQ(context().fetchAllTags()->size(), 1);
}

// Looks records up by a name alone, without an entry from the list. Letter case and normal form
// don't matter, but an accent does.
TEST_F(TagOperationsTest, TheSidebarsNameFindsRecordsByStoredOrShownNameInAnyCaseOrNormalForm)
{
    const QString composed = QString::fromUtf8("caf\u00e9");
    const QString decomposed = QString::fromUtf8("cafe\u0301");
    const PromptItem a = addPrompt({tag(composed)});
    const PromptItem b = addPrompt({tag(decomposed)});
    const PromptItem plain = addPrompt({tag("cafe")});
    // Stored as "coffee", shown in German as "Café" (decomposed).
    const PromptItem shown = addPrompt({tag("coffee", {{"de", QString::fromUtf8("Cafe\u0301")}})});
    const TagEntity orphan = addOrphan(tag(composed));
    struct Case {
        const char* what;
        QString name, language;
        QSet<QUuid> owners; // null for the orphan
    };
    // In English "café" finds the composed and the decomposed record and the orphan. In German it
    // also finds the record stored as "coffee", because that one is shown as "Café" there.
    const Case cases[] = {
        {"composed", composed, "en", {a.id, b.id, QUuid()}},
        {"decomposed", decomposed, "en", {a.id, b.id, QUuid()}},
        {"capitals", QString::fromUtf8("CAF\u00c9"), "en", {a.id, b.id, QUuid()}},
        {"no accent is another tag", "cafe", "en", {plain.id}},
        {"the shown name counts in its language", composed, "de", {a.id, b.id, shown.id, QUuid()}},
        {"the stored name counts in any language", "Coffee", "de", {shown.id}},
        {"nothing", "tea", "en", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<QList<QUuid>> ids;
        ASSERT_TRUE(StoreWorker::run(container->path(), [&](ModelContext& worker) {
                        // Filled in by reference during the run, so the ids can be compared below
                        // once the run has returned.
                        ids = TagOperations::recordsNamed(worker, c.name, c.language);
                        return ids.has_value();
                    }).ok);
        QSet<QUuid> owners;
        for (const TagEntity& t : allTags()) {
            // An orphan has no prompt, so the null id stands for it in the expected sets.
            if (ids->contains(t.id))
                owners.insert(t.promptId.value_or(QUuid()));
        }
        EXPECT_EQ(owners, c.owners);
        // Each prompt here has one tag, so ids and owners must be equal in number. The set alone
        // would hide an id given twice or one that belongs to no record.
        EXPECT_EQ(ids->size(), c.owners.size());
    }
    EXPECT_TRUE(context().fetchOrphanTags()->constFirst().id == orphan.id);
}

// A trigger on the store refuses the operation's writes half-way: the
// transaction must leave records, prompts and colours exactly as they were.
class TagOperationFailureTest : public TagOperationsTest {
protected:
    // Takes the SQL of the trigger and the operation to try. The state is noted first, then the
    // trigger is added, then the operation has to report failure, and at last everything is
    // compared with the notes.
    void expectNothingChanges(const char* trigger, const std::function<bool(const TagEntry&)>& run)
    {
        TagColorManager::setColor("123456", "zvictim", *defaults);
        // The two prompts hold the same tags in opposite order, so a tag list rebuilt in some
        // other order would be noticed.
        const PromptItem a = addPrompt({tag("zkeep"), tag("zvictim")});
        const PromptItem b = addPrompt({tag("zvictim"), tag("zkeep")});
        addOrphan(tag("zvictim"));
        const QList<TagEntity> tagsBefore = context().fetchAllTags().value();
        const QByteArray colorsBefore = defaults->data(TagColorManager::defaultsKey());
        const qint64 versionBefore = ColorVersion::value(*defaults);
        // Found before the trigger exists, so the operation gets a complete group: two records
        // with prompts and the orphan.
        const TagEntry victim = entry("zvictim");

        // A connection of the test's own. The trigger is stored in the database file, so it still
        // works for the other connections after this one is closed.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dir.filePath("Kestrum/store.sqlite")).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, trigger, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);

        EXPECT_FALSE(run(victim));

        const QList<TagEntity> tagsAfter = context().fetchAllTags().value();
        // Stops here if a record is missing or extra, as the loop uses one index for both lists.
        ASSERT_EQ(tagsAfter.size(), tagsBefore.size());
        for (qsizetype i = 0; i < tagsBefore.size(); ++i) {
            EXPECT_EQ(tagsAfter[i].id, tagsBefore[i].id);
            EXPECT_EQ(tagsAfter[i].canonical, tagsBefore[i].canonical);
            EXPECT_EQ(tagsAfter[i].colorHex, tagsBefore[i].colorHex);
            EXPECT_EQ(tagsAfter[i].translationsData(), tagsBefore[i].translationsData());
            EXPECT_EQ(tagsAfter[i].promptId, tagsBefore[i].promptId);
        }
        EXPECT_EQ(canonicalNames(a.id), (QStringList{"zkeep", "zvictim"}));
        EXPECT_EQ(stored(a.id).tagsStorage, "zkeep\nzvictim");
        EXPECT_EQ(stored(b.id).tagsStorage, "zvictim\nzkeep");
        // The raw bytes are compared, so even writing the same colours in another form would fail.
        EXPECT_EQ(defaults->data(TagColorManager::defaultsKey()), colorsBefore);
        EXPECT_EQ(ColorVersion::value(*defaults), versionBefore);
    }
};

TEST_F(TagOperationFailureTest, Rename)
{
    // The tag records are already rewritten when the prompt update fails.
    expectNothingChanges("CREATE TRIGGER refuse BEFORE UPDATE ON prompt_item BEGIN SELECT RAISE(ABORT, 'injected'); END",
                         [&](const TagEntry& e) { return rename(e, "zrenamed"); });
}

// RAISE(ABORT) undoes just the statement that failed and leaves the transaction open. Writes made
// before it go away only if the operation rolls back, and that is what these tests look for.
TEST_F(TagOperationFailureTest, Delete)
{
    expectNothingChanges("CREATE TRIGGER refuse BEFORE DELETE ON tag_entity BEGIN SELECT RAISE(ABORT, 'injected'); END",
                         [&](const TagEntry& e) { return remove(e); });
}

// The condition holds for a record without a prompt that is being given 00FF00. The map has to
// keep the victim's 123456, so the colour may not be stored there ahead of the records and left
// behind.
TEST_F(TagOperationFailureTest, Recolour)
{
    // Only the orphan refuses: the other records may already be recoloured.
    expectNothingChanges("CREATE TRIGGER refuse BEFORE UPDATE ON tag_entity WHEN NEW.color_hex = '00FF00' "
                         "AND OLD.prompt_id IS NULL BEGIN SELECT RAISE(ABORT, 'injected'); END",
                         [&](const TagEntry& e) { return TagOperations::recolor(context(), *defaults, e, "00FF00"); });
}
