/*
 * Calls the rename and delete functions directly on a store, without a sidebar model, worker or
 * signals. Each operation touches several places that must agree: prompts, the manual lists and
 * the colours in the defaults, and for deletes also files on disk. The fixture fills a known
 * library with tag records and can make later commits fail. The tests then check that a success
 * changes every place concerned and a failure none.
 */
#include "support/LibraryStore.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/TagColorManager.h"
#include "core/librarywindow/LibraryLists.h"
#include "core/sidebar/SidebarOperations.h"
#include "core/store/Database.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

class SidebarOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.fillKnownLibrary();
        giveTagRecords(store);
    }
    // Tag records for every stored tag name, as captures make them.
    static void giveTagRecords(LibraryStore& s)
    {
        // Held here: a loop over value() of the returned optional would read
        // it after its end.
        const QList<PromptItem> prompts = s.context().fetchAllPrompts().value();
        for (const PromptItem& p : prompts) {
            QList<TagEntity> tags;
            // Tag names are stored one per line. Skipping empty parts means a prompt without tags
            // gets an empty list rather than one nameless tag.
            for (const QString& name : p.tagsStorage.split(u'\n', Qt::SkipEmptyParts))
                tags.append(TagEntity(QUuid::createUuid(), name, {{"en", name}}, QDateTime::currentDateTimeUtc(), {}));
            ASSERT_TRUE(s.context().replaceTags(p.id, tags));
        }
    }

    PromptItem prompt(const QUuid& id) { return store.context().fetchPrompt(id).value(); }
    QStringList categoriesOf(const QList<QUuid>& ids)
    {
        QStringList out;
        for (const QUuid& id : ids)
            out << prompt(id).category;
        return out;
    }
    // Every later commit that runs `event` fails when it commits.
    void failCommitsOn(const char* event)
    {
        // The trigger inserts a child row whose parent 1 does not exist. The foreign key is
        // deferred, so the statement itself succeeds and the violation comes up at COMMIT, which
        // then fails. This tests the late failure, after an operation has done its work. The event
        // goes into the SQL as it is, so it needs the table too, such as "UPDATE ON prompt_item".
        QString error;
        std::unique_ptr<Database> db = Database::open(store.container->path(), false, &error);
        ASSERT_TRUE(db) << error.toStdString();
        const QString trigger = QStringLiteral("CREATE TRIGGER injected_failure_%1 AFTER %2 BEGIN "
                                               "INSERT INTO injected_child VALUES (1); END")
                                    .arg(++m_triggers)
                                    .arg(QString::fromLatin1(event));
        // The tables are made before the trigger that writes to them, and tolerate being there
        // already because one test calls this several times. Trigger names are numbered instead,
        // so that they never clash.
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE IF NOT EXISTS injected_parent(id INTEGER PRIMARY KEY)"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS injected_child(parent INTEGER REFERENCES "
                             "injected_parent(id) DEFERRABLE INITIALLY DEFERRED)"),
              trigger})
            ASSERT_TRUE(db->exec(sql.toUtf8().constData(), &error)) << error.toStdString();
    }
    QSet<QString> manualCategories() { return LibraryLists::manualCategories(*store.defaults); }
    QSet<QString> manualSources() { return LibraryLists::manualSources(*store.defaults); }
    QString categoryColor(const QString& name)
    {
        // Colours are filed under the lower-case name, and a missing entry gives an empty string.
        return CategoryColorManager::storage(*store.defaults).value(name.toLower());
    }

    LibraryStore store;
    int m_triggers = 0;
};

} // namespace

TEST_F(SidebarOperationsTest, CategoryRenamesMovePromptsListAndColour)
{
    struct Case {
        const char* what;
        QString from, to;
        QSet<QString> manualBefore;
        QString colorBefore;  // of `from`
        bool changes;
        QStringList deployDraft; // category of deploy and the archived draft afterwards
        QSet<QString> manualAfter;
        QString colorOfNew;
    };
    // With "trimmed", "  Dev\t" is stored as "Dev" on the live and the archived prompt, and joins
    // the manual list although that was empty. Merging leaves "food" listed once and brings the
    // colour of "code" along. The last row renames a name no prompt carries, which still counts as
    // a change.
    const Case cases[] = {
        {"blank", "code", " \t ", {}, "FF0000", false, {"code", "code"}, {}, {}},
        {"same name", "code", "code", {}, {}, false, {"code", "code"}, {}, {}},
        {"trimmed, archived included", "code", "  Dev\t", {}, "FF0000", true, {"Dev", "Dev"}, {"Dev"}, "FF0000"},
        {"case only keeps colour", "code", "Code", {"code"}, "00FF00", true, {"Code", "Code"}, {"Code"}, "00FF00"},
        {"merge onto existing", "code", "food", {"food"}, "0000FF", true, {"food", "food"}, {"food"}, "0000FF"},
        {"hand-added only", "ideas", "plans", {"ideas"}, "123456", true, {"code", "code"}, {"plans"}, "123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each row, so that one rename cannot influence the next.
        LibraryStore fresh;
        fresh.fillKnownLibrary();
        LibraryLists::setManualCategories(*fresh.defaults, c.manualBefore);
        if (!c.colorBefore.isEmpty())
            CategoryColorManager::setColor(c.colorBefore, c.from, *fresh.defaults);
        EXPECT_EQ(SidebarOperations::renameCategory(fresh.context(), *fresh.defaults, c.from, c.to), c.changes);
        EXPECT_EQ(fresh.context().fetchPrompt(fresh.deploy)->category, c.deployDraft[0]);
        EXPECT_EQ(fresh.context().fetchPrompt(fresh.draft)->category, c.deployDraft[1]);
        EXPECT_EQ(fresh.context().fetchPrompt(fresh.groceries)->category, QStringLiteral("food"));
        // A refused rename must leave the manual list exactly as it was, so the expected value
        // then is the list from before.
        EXPECT_EQ(LibraryLists::manualCategories(*fresh.defaults), c.changes ? c.manualAfter : c.manualBefore);
        if (c.changes) {
            const QString newName = SidebarOperations::trimSpacesAndTabs(c.to);
            EXPECT_EQ(CategoryColorManager::storage(*fresh.defaults).value(newName.toLower()), c.colorOfNew);
            // For "code" to "Code" both names share the colour key "code", so the old key is also
            // the new one and has to stay. Otherwise the old key must be gone.
            if (c.from.toLower() != newName.toLower()) {
                EXPECT_FALSE(CategoryColorManager::storage(*fresh.defaults).contains(c.from.toLower()));
            }
        }
    }
}

TEST_F(SidebarOperationsTest, SourceRenameKeepsIdentifiersAndFillsTheList)
{
    PromptItem p = prompt(store.deploy);
    // Just one of the two Terminal prompts gets an identifier. The rename has to change the source
    // name on both while leaving this value alone.
    p.sourceBundleIdentifier = QStringLiteral("org.example.Terminal");
    ASSERT_TRUE(store.context().updatePrompt(p));
    EXPECT_FALSE(SidebarOperations::renameSource(store.context(), *store.defaults, "Terminal", "\t"));
    EXPECT_TRUE(SidebarOperations::renameSource(store.context(), *store.defaults, "Terminal", " Console "));
    EXPECT_EQ(prompt(store.deploy).sourceApp, QStringLiteral("Console"));
    EXPECT_EQ(prompt(store.draft).sourceApp, QStringLiteral("Console"));
    EXPECT_EQ(prompt(store.deploy).sourceBundleIdentifier, QStringLiteral("org.example.Terminal"));
    EXPECT_EQ(prompt(store.groceries).sourceApp, QStringLiteral("Notes"));
    // The manual list started empty, so the rename itself put the trimmed new name there.
    EXPECT_EQ(manualSources(), QSet<QString>{"Console"});
}

TEST_F(SidebarOperationsTest, AFailedCommitChangesNothing)
{
    LibraryLists::setManualCategories(*store.defaults, {"code"});
    LibraryLists::setManualSources(*store.defaults, {"Terminal"});
    CategoryColorManager::setColor("FF0000", "code", *store.defaults);
    TagColorManager::setColor("00FF00", "devops", *store.defaults);
    // Updates and deletes on both tables are covered, so an operation that does any of these fails
    // at its commit.
    failCommitsOn("UPDATE ON prompt_item");
    failCommitsOn("DELETE ON prompt_item");
    failCommitsOn("DELETE ON tag_entity");
    failCommitsOn("UPDATE ON tag_entity");
    // Without a tag record on this prompt, the tag operations would have less to write and the
    // check of the record below would mean nothing.
    ASSERT_EQ(prompt(store.deploy).tagsRelation.size(), 1);

    // The six operations run one after another on the same context, so changes left behind in it
    // by a failed one would show in the checks that follow.
    ModelContext& c = store.context();
    EXPECT_FALSE(SidebarOperations::renameCategory(c, *store.defaults, "code", "dev"));
    EXPECT_FALSE(SidebarOperations::renameSource(c, *store.defaults, "Terminal", "Console"));
    EXPECT_FALSE(SidebarOperations::renameTag(c, *store.defaults, "devops", "ops"));
    EXPECT_FALSE(SidebarOperations::deleteCategory(c, *store.files, *store.defaults, "code"));
    EXPECT_FALSE(SidebarOperations::deleteSource(c, *store.files, *store.defaults, "Terminal"));
    EXPECT_FALSE(SidebarOperations::deleteTag(c, *store.defaults, "devops"));

    EXPECT_EQ(prompt(store.deploy).category, QStringLiteral("code"));
    EXPECT_EQ(prompt(store.deploy).sourceApp, QStringLiteral("Terminal"));
    EXPECT_EQ(prompt(store.deploy).tagsStorage, QStringLiteral("devops"));
    EXPECT_EQ(prompt(store.dashboard).tagsStorage, QStringLiteral("devops"));
    EXPECT_EQ(prompt(store.deploy).tagsRelation.value(0).canonical, QStringLiteral("devops"));
    // Two deletes covering this prompt have failed by now. Its file must still be there, so files
    // may be removed only after a commit that succeeded.
    EXPECT_TRUE(QFile::exists(prompt(store.deploy).textFilePath.value()));
    // Lists and colours are kept in the defaults, which a rollback of the store does not restore.
    // They must therefore not be changed before the commit has succeeded.
    EXPECT_EQ(manualCategories(), QSet<QString>{"code"});
    EXPECT_EQ(manualSources(), QSet<QString>{"Terminal"});
    EXPECT_EQ(categoryColor("code"), QStringLiteral("FF0000"));
    EXPECT_EQ(TagColorManager::storage(*store.defaults).value("devops"), QStringLiteral("00FF00"));
}

TEST_F(SidebarOperationsTest, DeletingACategoryOrSourceRemovesEveryPromptAndItsFiles)
{
    LibraryLists::setManualCategories(*store.defaults, {"photo", "other"});
    CategoryColorManager::setColor("FF0000", "photo", *store.defaults);
    // The paths are read now because the prompts that hold them can no longer be fetched after the
    // delete.
    const QString liveImage = prompt(store.sunset).imageFilePath.value();
    const QString archivedImage = prompt(store.oldShot).imageFilePath.value();
    ASSERT_TRUE(QFile::exists(liveImage));
    // The confirmation names both: the live screenshot and the archived one.
    EXPECT_EQ(SidebarOperations::categoryPrompts(store.context(), "photo").size(), 2);
    ASSERT_TRUE(SidebarOperations::deleteCategory(store.context(), *store.files, *store.defaults, "photo"));
    EXPECT_FALSE(store.context().fetchPrompt(store.sunset));
    EXPECT_FALSE(store.context().fetchPrompt(store.oldShot));
    EXPECT_FALSE(QFile::exists(liveImage));
    EXPECT_FALSE(QFile::exists(archivedImage));
    // Only the deleted name leaves the manual list; "other" was added above to show that the rest
    // is kept.
    EXPECT_EQ(manualCategories(), QSet<QString>{"other"});
    EXPECT_TRUE(categoryColor("photo").isEmpty());

    const QString draftText = prompt(store.draft).textFilePath.value();
    ASSERT_TRUE(SidebarOperations::deleteSource(store.context(), *store.files, *store.defaults, "Terminal"));
    EXPECT_FALSE(store.context().fetchPrompt(store.deploy));
    EXPECT_FALSE(store.context().fetchPrompt(store.draft));
    EXPECT_FALSE(QFile::exists(draftText));
    EXPECT_TRUE(store.context().fetchPrompt(store.groceries));
}

TEST_F(SidebarOperationsTest, TagsMatchIgnoringCaseAndByTheirShownName)
{
    // A record stored as "invoice" and shown in German as "Rechnung".
    PromptItem p = prompt(store.groceries);
    TagEntity::Translations translations;
    translations.insert("de", "Rechnung");
    // Replaces the records from the setup with one whose stored and shown names differ, so a match
    // on the stored name alone would miss it.
    p.tagsRelation = {TagEntity(QUuid::createUuid(), "invoice", translations, QDateTime::currentDateTimeUtc(), {})};
    ASSERT_TRUE(store.context().replaceTags(p.id, p.tagsRelation));
    p.tagsStorage = "invoice";
    ASSERT_TRUE(store.context().updatePrompt(p));
    // With German as the language the tag is shown as "Rechnung", and the colour below is filed
    // under that shown name in lower case, not under "invoice".
    store.defaults->setValue("appLanguage", "de");
    TagColorManager::setColor("00FF00", "rechnung", *store.defaults);

    // "rechnung" finds the record through its shown name, ignoring case. The new name is trimmed
    // and lowered, so "  Beleg " ends as "beleg" in the record, in the stored tag line and as the
    // colour's key.
    ASSERT_TRUE(SidebarOperations::renameTag(store.context(), *store.defaults, "rechnung", "  Beleg "));
    PromptItem renamed = prompt(store.groceries);
    ASSERT_EQ(renamed.tagsRelation.size(), 1);
    EXPECT_EQ(renamed.tagsRelation[0].canonical, QStringLiteral("beleg"));
    EXPECT_EQ(renamed.tagsStorage, QStringLiteral("beleg"));
    EXPECT_EQ(TagColorManager::storage(*store.defaults).value("beleg"), QStringLiteral("00FF00"));
    EXPECT_FALSE(TagColorManager::storage(*store.defaults).contains("rechnung"));

    ASSERT_TRUE(SidebarOperations::deleteTag(store.context(), *store.defaults, "BELEG"));
    EXPECT_TRUE(prompt(store.groceries).tagsRelation.isEmpty());
    EXPECT_TRUE(prompt(store.groceries).tagsStorage.isEmpty());
    EXPECT_TRUE(TagColorManager::storage(*store.defaults).value("beleg").isEmpty());
}

TEST_F(SidebarOperationsTest, DeletingATagNoPromptCarriesStillDropsItsColour)
{
    TagColorManager::setColor("0000FF", "ghost", *store.defaults);
    // No prompt has this tag, yet the call succeeds: having nothing to change in the store must
    // not keep the colour from being removed.
    EXPECT_TRUE(SidebarOperations::deleteTag(store.context(), *store.defaults, "ghost"));
    EXPECT_FALSE(TagColorManager::storage(*store.defaults).contains("ghost"));
    EXPECT_EQ(prompt(store.deploy).tagsStorage, QStringLiteral("devops"));
}

TEST(SidebarOperationsTrim, OnlySpacesAndTabsAreTrimmed)
{
    // Line breaks are kept and also stop the trimming: " x\n " loses the space at either end but
    // keeps the newline. A general whitespace trim would remove it and fail these rows.
    const struct {
        QString in, out;
    } table[] = {{"  a b\t", "a b"}, {"\t\t", ""}, {"\nname\n", "\nname\n"}, {" x\n ", "x\n"}, {"", ""}};
    for (const auto& row : table)
        EXPECT_EQ(SidebarOperations::trimSpacesAndTabs(row.in), row.out) << row.in.toStdString();
}
