/*
 * Tests renaming a category or source app across the stored library, and the menus that list the
 * names in use. A test stores prompts, renames through EditorRenames and reads the prompts back.
 * The call returns its result directly, while the outcome of the store write arrives through a
 * callback, so the helpers wait for that before anything is read. A rename also carries the
 * category colours and manual name lists kept in the settings. The last test passes in rows that
 * are already loaded and expects them to follow without another load.
 */
#include "EditorStoreFixture.h"
#include "core/librarywindow/LibraryRows.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsSource.h"

#include "core/editor/EditorRenames.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/librarywindow/LibraryRowsQuery.h"
#include "core/settings/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace kestrum::test {
namespace {

class EditorRenamesTest : public EditorStoreFixture {
protected:
    // The returned copy is a snapshot, useful later for its id; names after a rename must be
    // fetched again.
    PromptItem withCategoryAndSource(const QString& category, const QString& source)
    {
        PromptItem p = storePrompt(PromptCaptureType::text, "t");
        p.category = category;
        p.sourceApp = source;
        EXPECT_TRUE(context().updatePrompt(p));
        return p;
    }

    // Starts a rename and, when the library is to change, waits until the
    // store took it. Returns what the call returned.
    template <typename Start>
    auto renamed(Start start)
    {
        // Shared with the callback, which could still run after a timed-out wait has ended this
        // function. The optional tells "not called yet" from "called with false".
        auto written = std::make_shared<std::optional<bool>>();
        const auto result = start([written](bool ok) { *written = ok; });
        // The callback may already have run inside start. Otherwise the wait keeps the event loop
        // turning for up to ten seconds so that it can be delivered.
        if (!written->has_value()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return written->has_value(); }, 10000));
        }
        // After a timeout there is no value, and dereferencing it would be undefined.
        if (written->has_value()) {
            EXPECT_TRUE(**written);
        }
        return result;
    }
    QString renameCategory(const QString& from, const QString& to)
    {
        // In these three cases no library write is expected, so waiting for the callback would
        // only time out. The trimmed name is compared, so renaming "code" to " code " counts as
        // unchanged.
        const QString name = EditorRenames::trimBlanks(to);
        if (name.isEmpty() || name == from || from.isEmpty())
            return EditorRenames::renameCategory(*container, *defaults, from, to);
        return renamed([&](std::function<void(bool)> done) {
            return EditorRenames::renameCategory(*container, *defaults, from, to, std::move(done));
        });
    }
    // Needs no such shortcut: even an empty origin changes the prompt with this id, so a write is
    // expected.
    bool renameSource(const QUuid& id, const QString& from, const QString& to)
    {
        return renamed([&](std::function<void(bool)> done) {
            return EditorRenames::renameSource(*container, *defaults, id, from, to, std::move(done));
        });
    }

    // Dereferences the fetched prompt, so the id must be in the store.
    QString categoryOf(const QUuid& id) { return context().fetchPrompt(id)->category; }
    QString sourceOf(const QUuid& id) { return context().fetchPrompt(id)->sourceApp; }
};

TEST_F(EditorRenamesTest, MenusListDistinctNamesSortedWithManualSourcesAfter)
{
    // "Code" and "code" become one menu entry, and empty names and "Unknown" are left out. Manual
    // sources follow the stored ones: "ZSH" is dropped as a repeat of zsh, and Atom comes after
    // Browser because the two groups are sorted apart.
    withCategoryAndSource("Code", "zsh");
    withCategoryAndSource("code", "Unknown");
    withCategoryAndSource("design", "");
    withCategoryAndSource("", "Browser");
    const QList<PromptItem> all = *context().fetchAllPrompts();
    EXPECT_EQ(EditorRenames::existingCategories(all, "en"), (QStringList{"Code", "design"}));
    EXPECT_EQ(EditorRenames::existingSources(all, {"ZSH", "Atom", "mail"}, "en"),
              (QStringList{"Browser", "zsh", "Atom", "mail"}));
}

TEST_F(EditorRenamesTest, MenusFromTheLibraryRowsListWhatTheWholeStoreLists)
{
    // Spellings that differ by case or by Unicode form, blanks, the
    // placeholder source, names that sort differently in Russian.
    const std::pair<const char*, const char*> prompts[] = {
        {"Code", "zsh"},       {"code", "Unknown"}, {"design", ""},   {"", "Browser"},     {"café", "Café"},
        {"cafe\u0301", "ZSH"}, {"Ёлка", "яндекс"},  {"елка", "Атом"}, {"Zeta", "browser"}, {"alpha", "Mail"},
    };
    for (const auto& [category, source] : prompts)
        withCategoryAndSource(QString::fromUtf8(category), QString::fromUtf8(source));
    const QList<PromptItem> all = *context().fetchAllPrompts();
    QString error;
    const std::optional<LibraryRowsQuery::Result> read = LibraryRowsQuery::read(context().database(), "en", &error);
    ASSERT_TRUE(read) << error.toStdString();
    // With equal counts, the menu comparisons below cover the same prompts on both sides.
    ASSERT_EQ(read->rows.size(), all.size());

    const struct {
        const char* locale;
        QStringList manual;
    } table[] = {
        {"en", {}},
        {"en", {"ZSH", "Atom", "mail", "Notes"}},
        {"ru", {"атом", "Terminal"}},
        {"de", {"Zeta"}},
    };
    for (const auto& row : table) {
        const QString locale = QString::fromUtf8(row.locale);
        const QStringList categories = EditorRenames::existingCategories(read->rows, locale);
        EXPECT_EQ(categories, EditorRenames::existingCategories(all, locale)) << row.locale;
        EXPECT_EQ(EditorRenames::existingSources(read->rows, row.manual, locale),
                  EditorRenames::existingSources(all, row.manual, locale))
            << row.locale;
        // Not empty alike; the two forms of "café" are one name.
        EXPECT_EQ(categories.size(), 7) << row.locale;
    }
}

TEST_F(EditorRenamesTest, CategoryRenameTouchesExactMatchesColourAndManualList)
{
    const PromptItem a = withCategoryAndSource("code", "x");
    const PromptItem b = withCategoryAndSource("Code", "x");
    const PromptItem c = withCategoryAndSource("code", "x");
    CategoryColorManager::setColor("FF0000", "code", *defaults);
    defaults->setValue(EditorRenames::manualCategoriesKey, QStringLiteral("[\"code\",\"misc\"]"));

    // Attached after the prompts are stored, so it counts the rename alone: one signal for two
    // changed prompts.
    QSignalSpy announced(container.get(), &AppModelContainer::changed);
    EXPECT_EQ(renameCategory("code", "  work\t"), QStringLiteral("work"));
    EXPECT_EQ(announced.size(), 1); // the other windows hear of it
    EXPECT_EQ(categoryOf(a.id), QStringLiteral("work"));
    // The rename matches letter case exactly, although the menus show both spellings as one entry.
    EXPECT_EQ(categoryOf(b.id), QStringLiteral("Code"));
    EXPECT_EQ(categoryOf(c.id), QStringLiteral("work"));
    EXPECT_EQ(CategoryColorManager::storage(*defaults).value("work"), QStringLiteral("FF0000"));
    EXPECT_FALSE(CategoryColorManager::storage(*defaults).contains("code"));
    QStringList manual = EditorRenames::manualList(*defaults, EditorRenames::manualCategoriesKey);
    // Sorted first because the position of the renamed entry isn't part of the check.
    manual.sort();
    EXPECT_EQ(manual, (QStringList{"misc", "work"}));
}

TEST_F(EditorRenamesTest, ACaseOnlyRenameKeepsTheColourAndAnAbsentNameLeavesTheListAlone)
{
    const PromptItem a = withCategoryAndSource("code", "x");
    CategoryColorManager::setColor("00FF00", "code", *defaults);
    defaults->setValue(EditorRenames::manualCategoriesKey, QStringLiteral("not json"));
    EXPECT_EQ(renameCategory("code", "Code"), QStringLiteral("Code"));
    EXPECT_EQ(categoryOf(a.id), QStringLiteral("Code"));
    // Colours are kept under a lower-case key, which both spellings share. Moving the colour and
    // then removing the old key would delete it.
    EXPECT_EQ(CategoryColorManager::storage(*defaults).value("code"), QStringLiteral("00FF00"));
    // The list can't be parsed, so it doesn't hold the old name, and the setting must stay as it
    // was instead of being overwritten with an empty list.
    EXPECT_EQ(defaults->string(EditorRenames::manualCategoriesKey), QStringLiteral("not json"));
}

TEST_F(EditorRenamesTest, BlankUnchangedOrEmptyOriginRenamesNothingInTheLibrary)
{
    // Two prompts share each origin, so the second one shows whether a rename reached further than
    // it should.
    const PromptItem a = withCategoryAndSource("", "");
    const PromptItem b = withCategoryAndSource("", "");
    const PromptItem c = withCategoryAndSource("code", "Unknown");
    const PromptItem d = withCategoryAndSource("code", "Unknown");
    EXPECT_EQ(renameCategory("code", " \t "), QString());
    EXPECT_EQ(renameCategory("code", "code"), QString());
    EXPECT_EQ(categoryOf(c.id), QStringLiteral("code"));
    // From no category: only the editor's choice changes.
    EXPECT_EQ(renameCategory("", "Work"), QStringLiteral("Work"));
    EXPECT_EQ(categoryOf(b.id), QString());
    // From no source or "Unknown": only this prompt.
    EXPECT_TRUE(renameSource(a.id, "", "Mail"));
    EXPECT_EQ(sourceOf(a.id), QStringLiteral("Mail"));
    EXPECT_EQ(sourceOf(b.id), QString());
    EXPECT_TRUE(renameSource(c.id, "Unknown", "Term"));
    EXPECT_EQ(sourceOf(c.id), QStringLiteral("Term"));
    EXPECT_EQ(sourceOf(d.id), QStringLiteral("Unknown"));
}

TEST_F(EditorRenamesTest, SourceRenameAppliesLibraryWideAndMergesOntoAnExistingName)
{
    const PromptItem a = withCategoryAndSource("x", "Firefox");
    const PromptItem b = withCategoryAndSource("x", "Firefox");
    const PromptItem c = withCategoryAndSource("x", "Browser");
    defaults->setValue(EditorRenames::manualSourcesKey, QStringLiteral("[\"Firefox\"]"));
    // Firefox is a real source, so b changes along with the prompt named by the id. The prompt
    // already on Browser keeps its name, and afterwards the two groups can't be told apart.
    EXPECT_TRUE(renameSource(a.id, "Firefox", "Browser"));
    EXPECT_EQ(sourceOf(a.id), QStringLiteral("Browser"));
    EXPECT_EQ(sourceOf(b.id), QStringLiteral("Browser"));
    EXPECT_EQ(sourceOf(c.id), QStringLiteral("Browser"));
    EXPECT_EQ(EditorRenames::manualList(*defaults, EditorRenames::manualSourcesKey), (QStringList{"Browser"}));
}

TEST_F(EditorRenamesTest, NamesThatDifferOnlyInNormalFormAreOneNameInMenusAndRenames)
{
    // The first is a single code point for é, the second an e followed by a combining accent. They
    // look alike, but a plain QString comparison finds them different.
    const QString composed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    const PromptItem a = withCategoryAndSource(composed, composed);
    const PromptItem b = withCategoryAndSource(decomposed, decomposed);
    const QList<PromptItem> all = *context().fetchAllPrompts();
    // The comparison is by code unit, so this also fixes which form the menu shows: the composed
    // one.
    EXPECT_EQ(EditorRenames::existingCategories(all, "en"), QStringList{composed});
    EXPECT_EQ(EditorRenames::existingSources(all, {decomposed}, "en"), QStringList{composed});
    // Starting from one form must reach the prompts stored under either; the source rename below
    // starts from the other form.
    EXPECT_EQ(renameCategory(decomposed, "Coffee"), QStringLiteral("Coffee"));
    EXPECT_TRUE(renameSource(a.id, composed, "Bar"));
    EXPECT_EQ(categoryOf(a.id), QStringLiteral("Coffee"));
    EXPECT_EQ(categoryOf(b.id), QStringLiteral("Coffee"));
    EXPECT_EQ(sourceOf(a.id), QStringLiteral("Bar"));
    EXPECT_EQ(sourceOf(b.id), QStringLiteral("Bar"));
}

TEST_F(EditorRenamesTest, TheSharedRowsTakeARenameInPlace)
{
    const QString composed = QString::fromUtf8("Caf\u00e9");
    const QString decomposed = QString::fromUtf8("Cafe\u0301");
    withCategoryAndSource(composed, "Firefox");
    withCategoryAndSource(decomposed, "Mail");
    withCategoryAndSource("code", "Firefox");
    LibraryRowsSource rows(context(), container.get(), *defaults);
    rows.request();
    // The first load has to finish before the loader is replaced, or it could be counted as a
    // second read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.hasRows(); }, 10000));
    int reads = 0;
    // Still loads for real, so an unwanted refresh shows up in the count and doesn't end in a
    // failed load.
    rows.rows().setLoader([&reads](const QString& path, const QString& language) {
        ++reads;
        return LibraryRowsLoader::load(path, language);
    });
    // Rows changed in place and rows built anew may differ in order, so both are sorted by id
    // before comparing.
    const auto sortedRows = [](QList<LibraryRecord> list) {
        std::sort(list.begin(), list.end(), [](const LibraryRecord& a, const LibraryRecord& b) { return a.id < b.id; });
        return list;
    };
    struct Case {
        bool category;
        QString from, to;
    };
    // The cases run in this order on one store, each starting from names the previous one left.
    // Sources go from Firefox, Mail, Firefox to Browser, Mail, Browser and end as Mail for all
    // three.
    const Case cases[] = {
        {true, decomposed, "Coffee"}, // both spellings
        {true, "Coffee", "coffee"},   // letter case only
        {false, "Firefox", "Browser"},
        {false, "Browser", "Mail"}, // onto an existing name
    };
    for (const Case& c : cases) {
        // The category call returns a name and the source call a bool, so the name is reduced to
        // "not empty" to give both branches one type. The null id names no prompt, which leaves
        // the source rename to work by name across the library.
        renamed([&](std::function<void(bool)> done) {
            return c.category
                       ? !EditorRenames::renameCategory(*container, *defaults, c.from, c.to, std::move(done), &rows)
                              .isEmpty()
                       : EditorRenames::renameSource(*container, *defaults, QUuid(), c.from, c.to, std::move(done),
                                                     &rows);
        });
        // The expected rows are built from the store after the write, so the loaded rows must
        // already match without waiting for a refresh.
        EXPECT_EQ(sortedRows(rows.records()), sortedRows(LibraryRows("en").rows(*context().fetchAllPrompts())))
            << c.from.toStdString() << " -> " << c.to.toStdString();
    }
    // Without this check, zero reads could also mean that a refresh had begun but not yet reached
    // the loader.
    EXPECT_FALSE(rows.rows().isRefreshing());
    EXPECT_EQ(reads, 0); // never read again
}

} // namespace
} // namespace kestrum::test
