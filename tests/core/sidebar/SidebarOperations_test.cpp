#include "support/LibraryStore.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/TagColorManager.h"
#include "core/librarywindow/LibraryLists.h"
#include "core/library/SameText.h"
#include "core/sidebar/SidebarOperations.h"
#include "core/store/Database.h"
#include "core/store/StoreWorker.h"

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
        // Held here: a range over value() of the returned temporary would dangle.
        const QList<PromptItem> prompts = s.context().fetchAllPrompts().value();
        for (const PromptItem& p : prompts) {
            QList<TagEntity> tags;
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
        QString error;
        std::unique_ptr<Database> db = Database::open(store.container->path(), false, &error);
        ASSERT_TRUE(db) << error.toStdString();
        const QString trigger = QStringLiteral("CREATE TRIGGER injected_failure_%1 AFTER %2 BEGIN "
                                               "INSERT INTO injected_child VALUES (1); END")
                                    .arg(++m_triggers)
                                    .arg(QString::fromLatin1(event));
        for (const QString& sql :
             {QStringLiteral("CREATE TABLE IF NOT EXISTS injected_parent(id INTEGER PRIMARY KEY)"),
              QStringLiteral("CREATE TABLE IF NOT EXISTS injected_child(parent INTEGER REFERENCES "
                             "injected_parent(id) DEFERRABLE INITIALLY DEFERRED)"),
              trigger})
            ASSERT_TRUE(db->exec(sql.toUtf8().constData(), &error)) << error.toStdString();
    }
    using Field = SidebarOperations::Field;
    // The store parts as the sidebar runs them: on a connection of their own,
    // then the hand-added lists and colours once they committed. Nothing
    // when the name is blank or unchanged.
    static std::optional<QList<QUuid>> rename(LibraryStore& s, Field field, const QString& from, const QString& typed)
    {
        const std::optional<QString> name = SidebarOperations::renamedName(from, typed);
        if (!name)
            return std::nullopt;
        std::optional<QList<QUuid>> ids;
        const StoreWorker::Outcome outcome = StoreWorker::run(s.container->path(), [&](ModelContext& c) {
            ids = SidebarOperations::renameField(c, field, from, *name);
            return ids.has_value();
        });
        if (!outcome.ok)
            return std::nullopt;
        if (field == Field::category)
            SidebarOperations::categoryRenamed(*s.defaults, from, *name);
        else
            SidebarOperations::sourceRenamed(*s.defaults, from, *name);
        return ids;
    }
    static std::optional<QList<QUuid>> remove(LibraryStore& s, Field field, const QString& name)
    {
        std::optional<QList<QUuid>> ids;
        const StoreWorker::Outcome outcome = StoreWorker::run(s.container->path(), [&](ModelContext& c) {
            ids = SidebarOperations::deleteField(c, field, name);
            return ids.has_value();
        });
        if (!outcome.ok)
            return std::nullopt;
        s.files->deleteFiles(*ids);
        if (field == Field::category)
            SidebarOperations::categoryDeleted(*s.defaults, name);
        else
            SidebarOperations::sourceDeleted(*s.defaults, name);
        return ids;
    }
    QSet<QString> manualCategories() { return LibraryLists::manualCategories(*store.defaults); }
    QSet<QString> manualSources() { return LibraryLists::manualSources(*store.defaults); }
    QString categoryColor(const QString& name)
    {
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
        LibraryStore fresh;
        fresh.fillKnownLibrary();
        LibraryLists::setManualCategories(*fresh.defaults, c.manualBefore);
        if (!c.colorBefore.isEmpty())
            CategoryColorManager::setColor(c.colorBefore, c.from, *fresh.defaults);
        const std::optional<QList<QUuid>> renamed = rename(fresh, Field::category, c.from, c.to);
        EXPECT_EQ(renamed.has_value(), c.changes);
        if (renamed && c.from == "code") {
            EXPECT_EQ(*renamed, (QList<QUuid>{fresh.deploy, fresh.draft}));
        }
        EXPECT_EQ(fresh.context().fetchPrompt(fresh.deploy)->category, c.deployDraft[0]);
        EXPECT_EQ(fresh.context().fetchPrompt(fresh.draft)->category, c.deployDraft[1]);
        EXPECT_EQ(fresh.context().fetchPrompt(fresh.groceries)->category, QStringLiteral("food"));
        EXPECT_EQ(LibraryLists::manualCategories(*fresh.defaults), c.changes ? c.manualAfter : c.manualBefore);
        if (c.changes) {
            const QString newName = SidebarOperations::trimSpacesAndTabs(c.to);
            EXPECT_EQ(CategoryColorManager::storage(*fresh.defaults).value(newName.toLower()), c.colorOfNew);
            if (c.from.toLower() != newName.toLower()) {
                EXPECT_FALSE(CategoryColorManager::storage(*fresh.defaults).contains(c.from.toLower()));
            }
        }
    }
}

TEST_F(SidebarOperationsTest, SourceRenameKeepsIdentifiersAndFillsTheList)
{
    PromptItem p = prompt(store.deploy);
    p.sourceBundleIdentifier = QStringLiteral("org.example.Terminal");
    ASSERT_TRUE(store.context().updatePrompt(p));
    EXPECT_FALSE(rename(store, Field::source, "Terminal", "\t"));
    EXPECT_TRUE(rename(store, Field::source, "Terminal", " Console "));
    EXPECT_EQ(prompt(store.deploy).sourceApp, QStringLiteral("Console"));
    EXPECT_EQ(prompt(store.draft).sourceApp, QStringLiteral("Console"));
    EXPECT_EQ(prompt(store.deploy).sourceBundleIdentifier, QStringLiteral("org.example.Terminal"));
    EXPECT_EQ(prompt(store.groceries).sourceApp, QStringLiteral("Notes"));
    EXPECT_EQ(manualSources(), QSet<QString>{"Console"});
}

TEST_F(SidebarOperationsTest, AFailedCommitChangesNothing)
{
    LibraryLists::setManualCategories(*store.defaults, {"code"});
    LibraryLists::setManualSources(*store.defaults, {"Terminal"});
    CategoryColorManager::setColor("FF0000", "code", *store.defaults);
    failCommitsOn("UPDATE ON prompt_item");
    failCommitsOn("DELETE ON prompt_item");

    EXPECT_FALSE(rename(store, Field::category, "code", "dev"));
    EXPECT_FALSE(rename(store, Field::source, "Terminal", "Console"));
    EXPECT_FALSE(remove(store, Field::category, "code"));
    EXPECT_FALSE(remove(store, Field::source, "Terminal"));

    EXPECT_EQ(prompt(store.deploy).category, QStringLiteral("code"));
    EXPECT_EQ(prompt(store.deploy).sourceApp, QStringLiteral("Terminal"));
    EXPECT_EQ(prompt(store.deploy).tagsRelation.size(), 1);
    EXPECT_TRUE(QFile::exists(prompt(store.deploy).textFilePath.value()));
    EXPECT_EQ(manualCategories(), QSet<QString>{"code"});
    EXPECT_EQ(manualSources(), QSet<QString>{"Terminal"});
    EXPECT_EQ(categoryColor("code"), QStringLiteral("FF0000"));
}

TEST_F(SidebarOperationsTest, DeletingACategoryOrSourceRemovesEveryPromptItsFilesAndItsTags)
{
    LibraryLists::setManualCategories(*store.defaults, {"photo", "other"});
    CategoryColorManager::setColor("FF0000", "photo", *store.defaults);
    const QString liveImage = prompt(store.sunset).imageFilePath.value();
    const QString archivedImage = prompt(store.oldShot).imageFilePath.value();
    ASSERT_TRUE(QFile::exists(liveImage));
    // The live screenshot and the archived one.
    EXPECT_EQ(remove(store, Field::category, "photo"), (QList<QUuid>{store.sunset, store.oldShot}));
    EXPECT_FALSE(store.context().fetchPrompt(store.sunset));
    EXPECT_FALSE(store.context().fetchPrompt(store.oldShot));
    EXPECT_FALSE(QFile::exists(liveImage));
    EXPECT_FALSE(QFile::exists(archivedImage));
    EXPECT_EQ(manualCategories(), QSet<QString>{"other"});
    EXPECT_TRUE(categoryColor("photo").isEmpty());

    const QString draftText = prompt(store.draft).textFilePath.value();
    EXPECT_EQ(remove(store, Field::source, "Terminal"), (QList<QUuid>{store.deploy, store.draft}));
    EXPECT_FALSE(store.context().fetchPrompt(store.deploy));
    EXPECT_FALSE(store.context().fetchPrompt(store.draft));
    EXPECT_FALSE(QFile::exists(draftText));
    EXPECT_TRUE(store.context().fetchPrompt(store.groceries));
    // The deleted prompts' tag records went with them.
    EXPECT_TRUE(store.context().fetchOrphanTags()->isEmpty());
    EXPECT_EQ(store.context().fetchAllTags()->size(), 2);
}

TEST_F(SidebarOperationsTest, NamesThatDifferOnlyInNormalFormAreOneName)
{
    const QString composed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    ASSERT_NE(composed, decomposed);
    struct Case {
        const char* what;
        Field field;
        QString name;    // as the sidebar passes it
        bool remove;
        QStringList after; // category or source of: composed, decomposed, other case, no accent
    };
    const QString renamed = QStringLiteral("Coffee");
    const Case cases[] = {
        {"category rename from the composed name", Field::category, composed, false,
         {renamed, renamed, "CAF\u00c9", "Cafe"}},
        {"category rename from the decomposed name", Field::category, decomposed, false,
         {renamed, renamed, "CAF\u00c9", "Cafe"}},
        {"source rename", Field::source, decomposed, false, {renamed, renamed, "CAF\u00c9", "Cafe"}},
        {"category delete", Field::category, composed, true, {"", "", "CAF\u00c9", "Cafe"}},
        {"source delete", Field::source, decomposed, true, {"", "", "CAF\u00c9", "Cafe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibraryStore s;
        using T = PromptCaptureType;
        const QString names[] = {composed, decomposed, QString::fromUtf8("CAF\u00c9"), QStringLiteral("Cafe")};
        QList<QUuid> ids;
        for (const QString& n : names)
            ids.append(s.add({"p", T::text, n, n, {}, "text"}));
        LibraryWindowModel rows(s.dependencies());
        // The sidebar shows one row of two, the confirmation says two...
        const QList<LibraryLists::Named> listed = c.field == Field::category ? rows.categories() : rows.sources();
        EXPECT_EQ(std::count_if(listed.cbegin(), listed.cend(),
                                [&](const LibraryLists::Named& n) { return sameText(QStringView(n.name), QStringView(composed)); }),
                  1);
        EXPECT_EQ(SidebarOperations::countIn(rows.records(), c.field, c.name), 2);
        // ...and the operation reaches both.
        const std::optional<QList<QUuid>> touched =
            c.remove ? remove(s, c.field, c.name) : rename(s, c.field, c.name, renamed);
        ASSERT_TRUE(touched);
        EXPECT_EQ(QSet<QUuid>(touched->cbegin(), touched->cend()), (QSet<QUuid>{ids[0], ids[1]}));
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const std::optional<PromptItem> p = s.context().fetchPrompt(ids[i]);
            if (c.after[i].isEmpty()) {
                EXPECT_FALSE(p) << i;
                continue;
            }
            ASSERT_TRUE(p) << i;
            EXPECT_EQ(c.field == Field::category ? p->category : p->sourceApp, c.after[i]) << i;
        }
    }
}

TEST_F(SidebarOperationsTest, HandAddedSpellingsOfTheNameLeaveTogether)
{
    const QString composed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    LibraryLists::setManualCategories(*store.defaults, {composed, decomposed, "other"});
    SidebarOperations::categoryRenamed(*store.defaults, decomposed, "Coffee");
    EXPECT_EQ(manualCategories(), (QSet<QString>{"Coffee", "other"}));
    LibraryLists::setManualSources(*store.defaults, {composed, decomposed, "other"});
    SidebarOperations::sourceDeleted(*store.defaults, composed);
    EXPECT_EQ(manualSources(), QSet<QString>{"other"});
}

TEST_F(SidebarOperationsTest, TheStatementsFindTheirRowsThroughAnIndex)
{
    // What SQLite plans for the statements the operations run.
    const struct {
        const char* sql;
        const char* index;
    } table[] = {
        {"SELECT id FROM prompt_item WHERE category = ?", "prompt_item_by_category"},
        {"UPDATE prompt_item SET category = ? WHERE category = ?", "prompt_item_by_category"},
        {"DELETE FROM prompt_item WHERE source_app = ?", "prompt_item_by_source"},
        {"SELECT DISTINCT source_app FROM prompt_item", "prompt_item_by_source"},
        {"SELECT DISTINCT canonical, translations_data FROM tag_entity", "tag_entity_by_name"},
        {"SELECT id FROM tag_entity WHERE canonical = ? AND translations_data = ?", "tag_entity_by_name"},
    };
    Database& db = store.context().database();
    for (const auto& row : table) {
        Statement plan = db.prepare((QByteArray("EXPLAIN QUERY PLAN ") + row.sql).constData());
        QString details;
        while (plan.step() == Statement::Step::Row)
            details += plan.text(3) + u'\n';
        EXPECT_TRUE(details.contains(QLatin1String(row.index))) << row.sql << ": " << details.toStdString();
        EXPECT_FALSE(details.contains(QLatin1String("SCAN prompt_item\n")) || details.contains(QLatin1String("SCAN tag_entity\n")))
            << row.sql << ": " << details.toStdString();
    }
}

TEST(SidebarOperationsTrim, OnlySpacesAndTabsAreTrimmed)
{
    const struct {
        QString in, out;
    } table[] = {{"  a b\t", "a b"}, {"\t\t", ""}, {"\nname\n", "\nname\n"}, {" x\n ", "x\n"}, {"", ""}};
    for (const auto& row : table)
        EXPECT_EQ(SidebarOperations::trimSpacesAndTabs(row.in), row.out) << row.in.toStdString();
}
