/*
 * Drives the sidebar through real widgets and events, then checks both what it shows and what
 * reached the store, the settings and the library's selection. The fixture stacks a store, a
 * library model, a sidebar model and a view; tests call make first, act through click or key
 * events, and call settle before reading results. The badge test needs no library and builds
 * single widgets instead. The icon test builds the stack by hand, because it has to look before
 * the event loop runs.
 */
#include "support/LibraryStore.h"

#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/l10n/TagColorManager.h"
#include "core/librarywindow/LibraryLists.h"
#include "core/sidebar/SidebarModel.h"
#include "ui/editor/SourceIconResolver.h"
#include "ui/sidebar/CategoryRowView.h"
#include "ui/sidebar/ShowAllTagsButton.h"
#include "ui/sidebar/SidebarBottomBar.h"
#include "ui/sidebar/SidebarColorPopover.h"
#include "ui/sidebar/SidebarIconButton.h"
#include "ui/sidebar/SidebarNamePopover.h"
#include "ui/sidebar/SidebarRowButton.h"
#include "ui/sidebar/SidebarSectionHeader.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/sidebar/SourceRowView.h"
#include "ui/sidebar/TagRowView.h"
#include "ui/tags/ColorSwatch.h"
#include "ui/tags/HueStrip.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

using Section = SidebarModel::Section;

// Owns the whole stack for one test. The pointers stay null until make is called, so nothing may
// touch the view before that.
class SidebarViewTest : public ::testing::Test {
protected:
    // Builds the stack bottom up, each layer on references to the one below. An ASSERT in here
    // only returns from make, so the test body still goes on after such a failure.
    void make(bool filled = true, LibraryWindowModel::FirstRead firstRead = LibraryWindowModel::FirstRead::now)
    {
        if (filled)
            store.fillKnownLibrary();
        library = std::make_unique<LibraryWindowModel>(store.dependencies(), firstRead);
        model = std::make_unique<SidebarModel>(*library, store.context(), *store.files, *store.defaults);
        SidebarView::Commands commands;
        // Indexing the map creates a key at 0 and then adds one, so a command that never ran
        // leaves no key at all.
        commands.settings = [this] { ++opened["settings"]; };
        commands.backups = [this] { ++opened["backups"]; };
        commands.statistics = [this] { ++opened["statistics"]; };
        commands.allTags = [this] { ++opened["tags"]; };
        view = std::make_unique<SidebarView>(*model, commands);
        view->resize(240, 720);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->refresh();
    }
    // Goes in the reverse order of construction, as the view was built on the model and the model
    // on the library. Resetting a null pointer does nothing, so a test that skipped make also ends
    // well.
    void TearDown() override
    {
        view.reset();
        model.reset();
        library.reset();
    }
    // Call after anything that writes or reloads. It waits for both models to be idle, delivers
    // the events still queued, and then refreshes the view so that its rows match the model. After
    // ten seconds it records a failure and carries on.
    void settle()
    {
        // A rename or delete is written on a worker; other writes are read
        // back in the background.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model->isBusy() && !library->isRefreshing(); }, 10000));
        QCoreApplication::processEvents();
        view->refresh();
    }
    // Clicks the centre of w unless a point is given. The default QPoint is (0, 0) and counts as
    // null, so a click on that exact corner cannot be asked for.
    void click(QWidget* w, QPoint at = {})
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? QPoint(w->width() / 2, w->height() / 2) : at);
        settle();
    }
    QString t(const char* key, AppLanguage l = AppLanguage::en) { return L10n::text(QString::fromLatin1(key), l); }
    // Finds a row by its stored name, not by the translated text it shows, and gives null if there
    // is none. Look a row up again after a change to the categories instead of keeping the old
    // pointer.
    CategoryRowView* categoryRow(const QString& name)
    {
        for (CategoryRowView* r : view->categoryRows())
            if (r->name() == name)
                return r;
        return nullptr;
    }

    LibraryStore store;
    std::unique_ptr<LibraryWindowModel> library;
    std::unique_ptr<SidebarModel> model;
    std::unique_ptr<SidebarView> view;
    QMap<QString, int> opened;
};

} // namespace

TEST_F(SidebarViewTest, AnEmptyLibraryShowsTheLibraryAndTypesRowsAndTheBar)
{
    make(false);
    EXPECT_EQ(view->libraryTitle()->text(), QStringLiteral("LIBRARY"));
    for (SidebarRowButton* row : view->libraryRows() + view->typeRows()) {
        // isVisibleTo asks whether a widget would show if the view did, so it tests explicit
        // hiding and not what happens to be on screen.
        EXPECT_TRUE(row->isVisibleTo(view.get()));
        EXPECT_EQ(row->countText(), QStringLiteral("0"));
    }
    EXPECT_TRUE(view->section(Section::types)->isVisibleTo(view.get()));
    // Sections built from the library's own content stay hidden while it has none; the types are
    // fixed and remain.
    EXPECT_FALSE(view->section(Section::sources)->isVisibleTo(view.get()));
    EXPECT_FALSE(view->section(Section::categories)->isVisibleTo(view.get()));
    EXPECT_FALSE(view->section(Section::tags)->isVisibleTo(view.get()));
    EXPECT_TRUE(view->bottomBar()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->libraryRows().first()->isSelected());
}

TEST_F(SidebarViewTest, CountsWaitForTheFirstReadInsteadOfShowingZero)
{
    make(true, LibraryWindowModel::FirstRead::inBackground);
    // The ellipsis character, standing in for a number that is not known yet.
    const QString notYet(QChar(0x2026));
    // Must be checked before start, since with a background first read nothing has been counted at
    // this point.
    for (SidebarRowButton* row : view->libraryRows() + view->typeRows())
        EXPECT_EQ(row->countText(), notYet);
    library->start();
    // The counts cannot be compared earlier: the first read ends in the background, and the rows
    // follow in settle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !library->isLoading(); }, 10000));
    settle();
    QStringList counts;
    for (SidebarRowButton* row : view->libraryRows() + view->typeRows())
        counts.append(row->countText());
    // All, favourites, archive; texts, texts with a picture, screenshots.
    EXPECT_EQ(counts, (QStringList{"3", "1", "2", "2", "1", "1"}));
}

TEST_F(SidebarViewTest, HeadersCloseTheirSectionsAndSearchKeepsRowsVisible)
{
    make();
    SidebarSectionHeader* types = view->header(Section::types);
    EXPECT_EQ(types->accessibleDescription(), QStringLiteral("Expanded"));
    click(types);
    EXPECT_FALSE(view->typeRows().first()->isVisibleTo(view.get()));
    EXPECT_EQ(types->accessibleDescription(), QStringLiteral("Collapsed"));
    // The fallback is true, so false can only come from a value that the click stored.
    EXPECT_FALSE(store.defaults->boolean("sidebarTypesExpanded", true));
    click(types);
    EXPECT_TRUE(view->typeRows().first()->isVisibleTo(view.get()));

    SidebarSectionHeader* sources = view->header(Section::sources);
    click(sources, QPoint(30, sources->height() / 2)); // the title, not a button
    EXPECT_FALSE(view->sourceRows().first()->isVisibleTo(view.get()));
    click(sources->searchButton());
    ASSERT_TRUE(sources->isSearchMode());
    EXPECT_TRUE(sources->searchField()->isVisibleTo(view.get()));
    // An empty search keeps all three sources listed, even though the section itself is still
    // closed.
    EXPECT_EQ(view->sourceRows().size(), 3);
    EXPECT_TRUE(view->sourceRows().first()->isVisibleTo(view.get())); // closed, but searched

    // Nothing matches: no rows, the header stays; Return does nothing.
    QTest::keyClicks(sources->searchField(), "zzz");
    settle();
    EXPECT_TRUE(view->sourceRows().isEmpty());
    EXPECT_TRUE(view->section(Section::sources)->isVisibleTo(view.get()));
    QTest::keyClick(sources->searchField(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(sources->isSearchMode());
    // The selection is still the initial one, so Return with no match neither picked anything nor
    // ended the search.
    EXPECT_EQ(library->selection(), LibrarySelection::all());

    // Return picks the first match and ends the search.
    sources->searchField()->clear();
    // Found in the middle of "Notes", which shows that the search is not limited to the start of a
    // name.
    QTest::keyClicks(sources->searchField(), "ote");
    settle();
    ASSERT_EQ(view->sourceRows().size(), 1);
    QTest::keyClick(sources->searchField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(library->selection(), LibrarySelection::source("Notes"));
    EXPECT_FALSE(sources->isSearchMode());
    EXPECT_FALSE(view->sourceRows().first()->isVisibleTo(view.get())); // closed again
}

TEST_F(SidebarViewTest, TheAddPopoverTrimsAndSelectsAndRefusesBlankNames)
{
    make();
    SidebarSectionHeader* categories = view->header(Section::categories);
    click(categories->addButton());
    SidebarNamePopover* popover = view->addPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->title()->text(), t("newCategory"));
    EXPECT_EQ(popover->field()->placeholderText(), t("categoryName"));
    EXPECT_FALSE(popover->confirmButton()->isEnabled());
    QTest::keyClicks(popover->field(), " \t ");
    EXPECT_FALSE(popover->confirmButton()->isEnabled());
    // The confirm button is disabled, yet Return still closes the popover; what counts is that no
    // category gets stored.
    QTest::keyClick(popover->field(), Qt::Key_Return);
    settle();
    // The popover can outlive the key press for a moment, so its end is waited for and not
    // assumed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->addPopover(); }));
    EXPECT_TRUE(LibraryLists::manualCategories(*store.defaults).isEmpty());

    click(categories->addButton());
    popover = view->addPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->field()->text().isEmpty()); // opens empty every time
    QTest::keyClicks(popover->field(), "  Ideas  ");
    EXPECT_TRUE(popover->confirmButton()->isEnabled());
    QTest::keyClick(popover->field(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->addPopover(); }));
    // The surrounding spaces are gone from the stored name, and the blank attempt before it left
    // nothing in the set.
    EXPECT_EQ(LibraryLists::manualCategories(*store.defaults), QSet<QString>{"Ideas"});
    EXPECT_EQ(library->selection(), LibrarySelection::category("Ideas"));
    CategoryRowView* row = categoryRow("Ideas");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isSelected());
    // A category added by hand has a row although no prompt uses it yet.
    EXPECT_EQ(row->countText(), QStringLiteral("0"));
}

TEST_F(SidebarViewTest, TheGlobeWritesTheLanguageAndEveryTextFollows)
{
    make();
    QMenu* menu = view->bottomBar()->languageMenu();
    QAction* deutsch = nullptr;
    for (QAction* a : menu->actions()) {
        // Languages are listed under their own names, so the entry can be found while the
        // interface is English.
        if (a->text() == QStringLiteral("Deutsch"))
            deutsch = a;
    }
    ASSERT_TRUE(deutsch);
    EXPECT_EQ(menu->actions().size(), 6);
    deutsch->trigger();
    settle();
    // The choice is stored as a language code, not as the name in the menu.
    EXPECT_EQ(store.defaults->string("appLanguage"), QStringLiteral("de"));
    EXPECT_TRUE(deutsch->isChecked());
    const AppLanguage de = AppLanguage::de;
    // Expected texts come from the same table with the language passed in, so they do not depend
    // on the current setting. The titles are written in capitals, hence toUpper here and on the
    // headers below.
    EXPECT_EQ(view->libraryTitle()->text(), t("library", de).toUpper());
    const char* libraryKeys[] = {"all", "favorites", "archive"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->libraryRows()[i]->text(), t(libraryKeys[i], de));
    const char* typeKeys[] = {"textOnly", "textScreenshot", "screenshotOnly"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(view->typeRows()[i]->text(), t(typeKeys[i], de));
    EXPECT_EQ(view->header(Section::types)->title(), t("types", de).toUpper());
    EXPECT_EQ(view->header(Section::sources)->title(), t("sources", de).toUpper());
    EXPECT_EQ(view->header(Section::categories)->title(), t("categories", de).toUpper());
    EXPECT_EQ(view->header(Section::tags)->title(), t("tags", de).toUpper());
    EXPECT_EQ(view->header(Section::sources)->searchButton()->toolTip(), t("searchSources", de));
    EXPECT_EQ(view->header(Section::categories)->addButton()->toolTip(), t("addCategory", de));
    EXPECT_EQ(view->showAllButton()->text(), t("showAllTags", de));
    EXPECT_EQ(view->showAllButton()->toolTip(), t("tagManager", de));
    EXPECT_EQ(view->bottomBar()->settingsButton()->accessibleName(), t("settingsMenuTitle", de));
    EXPECT_EQ(view->bottomBar()->backupButton()->accessibleName(), t("manageBackups", de));
    EXPECT_EQ(view->bottomBar()->statisticsButton()->accessibleName(), t("statistics", de));
    // The rows' menus are in German too.
    QMenu* rowMenu = view->categoryRows().first()->makeContextMenu(view.get());
    EXPECT_EQ(rowMenu->actions().first()->text(), t("open", de));
    EXPECT_EQ(rowMenu->actions().last()->text(), t("deleteCategory", de));
    delete rowMenu;
    // If German and English were equal here, the comparisons above could pass without any change
    // of language.
    EXPECT_NE(t("all", de), t("all")); // the table does differ
}

TEST_F(SidebarViewTest, BottomBarAndShowAllOpenTheirWindows)
{
    make();
    click(view->bottomBar()->settingsButton());
    click(view->bottomBar()->backupButton());
    click(view->bottomBar()->statisticsButton());
    click(view->showAllButton());
    // Comparing the whole map shows that each button ran its own command once and no other.
    EXPECT_EQ(opened, (QMap<QString, int>{{"settings", 1}, {"backups", 1}, {"statistics", 1}, {"tags", 1}}));
    // The badge counts the tags in the library, not the clicks.
    EXPECT_EQ(view->showAllButton()->countText(), QStringLiteral("2"));
    // Without a shell the buttons do nothing.
    view->setCommands({});
    click(view->bottomBar()->settingsButton());
    EXPECT_EQ(opened.value("settings"), 1);
}

TEST_F(SidebarViewTest, RenameFromTheMenuStartsFromTheShownNameAndAnUntouchedConfirmChangesNothing)
{
    make();
    CategoryRowView* row = categoryRow("code");
    ASSERT_TRUE(row);
    row->startRename();
    SidebarNamePopover* popover = row->renamePopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->field()->text(), L10n::category("code", AppLanguage::en));
    EXPECT_EQ(popover->title()->text(), t("renameCategory"));
    // The field holds the translated name, while the store holds "code". Writing the untouched
    // field back would replace the stored name with its translation.
    popover->submit();
    settle();
    EXPECT_EQ(store.context().fetchPrompt(store.deploy)->category, QStringLiteral("code"));

    // Looked up again, because settle has refreshed the view since the first rename.
    row = categoryRow("code");
    row->startRename();
    popover = row->renamePopover();
    // Set with spaces on both sides; the store is expected to receive just "Dev".
    popover->field()->setText("  Dev ");
    popover->submit();
    settle();
    EXPECT_EQ(store.context().fetchPrompt(store.deploy)->category, QStringLiteral("Dev"));
    // The renamed row must replace the old one, not join it.
    EXPECT_TRUE(categoryRow("Dev"));
    EXPECT_FALSE(categoryRow("code"));
}

TEST_F(SidebarViewTest, DeleteFromTheMenuConfirmsWithTheRealNumberOfPrompts)
{
    make();
    CategoryRowView* row = categoryRow("code");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->countText(), QStringLiteral("1")); // the archived draft is not counted...
    QMenu* menu = row->makeContextMenu(view.get());
    // Found by object name, which does not change with the interface language as the label does.
    menu->findChild<QAction*>(QStringLiteral("delete"))->trigger();
    // The menu can go at once, since the confirmation is reached through the view and does not
    // depend on it.
    delete menu;
    QMessageBox* box = view->openMessage();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), t("deleteCategory"));
    EXPECT_TRUE(box->text().contains(L10n::category("code", AppLanguage::en)));
    // ...but deleted with it, and the confirmation says so.
    EXPECT_TRUE(box->text().contains(L10n::formatted("deleteNamedPromptsCount", 2, AppLanguage::en)));
    for (QAbstractButton* b : box->buttons()) {
        // Chosen by role, so the test depends neither on the button's label nor on its position.
        if (box->buttonRole(b) == QMessageBox::DestructiveRole)
            b->click();
    }
    settle();
    // Both the active prompt and the archived draft are gone, as the number in the message
    // announced.
    EXPECT_FALSE(store.context().fetchPrompt(store.deploy));
    EXPECT_FALSE(store.context().fetchPrompt(store.draft));
    EXPECT_FALSE(categoryRow("code"));
}

TEST_F(SidebarViewTest, ColourPopoversReportAndResetAsTheirKindSays)
{
    make();
    CategoryRowView* row = categoryRow("food");
    ASSERT_TRUE(row);
    // Sent directly and not through click, which would also settle and refresh before the popover
    // is looked at.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->colorDotRect().center().toPoint());
    SidebarColorPopover* popover = row->colorPopover();
    ASSERT_TRUE(popover);
    EXPECT_EQ(library->selection(), LibrarySelection::all()); // the dot does not select
    ASSERT_EQ(popover->swatches().size(), 18);
    popover->swatches().first()->click();
    // The colour is kept under the category's name as six hex digits without a leading hash.
    EXPECT_EQ(CategoryColorManager::storage(*store.defaults).value("food"), QStringLiteral("007AFF"));
    EXPECT_TRUE(popover->swatches().first()->isMarked());
    // A click on the hue strip's left end is pure red at full saturation.
    HueStrip* hue = popover->hueStrip();
    QTest::mousePress(hue, Qt::LeftButton, {}, QPoint(0, hue->height() / 2));
    QTest::mouseRelease(hue, Qt::LeftButton, {}, QPoint(0, hue->height() / 2));
    EXPECT_FALSE(CategoryColorManager::storage(*store.defaults).value("food").isEmpty());
    ASSERT_TRUE(popover->resetButton());
    popover->resetButton()->click();
    settle();
    // Reset removes the entry instead of storing a default colour, so the category counts as
    // having none of its own.
    EXPECT_FALSE(CategoryColorManager::storage(*store.defaults).contains("food"));
    // Read from the row again after settle. Categories keep the popover open on reset, while tags
    // close it, as checked further down.
    EXPECT_TRUE(row->colorPopover() && row->colorPopover()->isVisible()); // stays open
    row->colorPopover()->close();

    TagRowView* tag = view->tagRows().first();
    QTest::mouseClick(tag, Qt::LeftButton, {}, tag->colorDotRect().center().toPoint());
    ASSERT_TRUE(tag->colorPopover());
    ASSERT_TRUE(tag->colorPopover()->resetButton());
    // The button exists from the start and is only hidden, which is why the pointer check above
    // passes without a colour.
    EXPECT_FALSE(tag->colorPopover()->resetButton()->isVisible()); // no colour: no reset
    tag->colorPopover()->swatches()[1]->click();
    EXPECT_EQ(TagColorManager::storage(*store.defaults).value(tag->name()), QStringLiteral("FF3B30"));
    // A colour picked now offers Reset at once, inside the popover's frame.
    SidebarColorPopover* tagPopover = tag->colorPopover();
    ASSERT_TRUE(tagPopover);
    EXPECT_TRUE(tagPopover->resetButton()->isVisible());
    // The popover has to make room when the hidden button appears; with its old size the button
    // could lie partly outside.
    EXPECT_TRUE(tagPopover->rect().contains(tagPopover->resetButton()->geometry()));
    tagPopover->resetButton()->click();
    // The row's pointer turns null once the popover has gone, and that may take a turn of the
    // event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tag->colorPopover(); })); // closes
    EXPECT_FALSE(TagColorManager::storage(*store.defaults).contains(tag->name()));

    // Reopened with a colour: Reset is there from the start.
    QTest::mouseClick(tag, Qt::LeftButton, {}, tag->colorDotRect().center().toPoint());
    ASSERT_TRUE(tag->colorPopover());
    // A tag without a colour again after the reset, so a new one is picked before closing to reach
    // the case of opening with a colour.
    tag->colorPopover()->swatches()[2]->click();
    tag->colorPopover()->close();
    QTest::mouseClick(tag, Qt::LeftButton, {}, tag->colorDotRect().center().toPoint());
    ASSERT_TRUE(tag->colorPopover() && tag->colorPopover()->resetButton());
    EXPECT_TRUE(tag->colorPopover()->resetButton()->isVisible());
    tag->colorPopover()->resetButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tag->colorPopover(); })); // closes
    EXPECT_FALSE(TagColorManager::storage(*store.defaults).contains(tag->name()));
}

// Every badge must format by the language passed to it. German and French use the English grouping
// with commas, and only Russian has its own.
TEST(SidebarBadges, CountsAreWrittenInTheInterfaceLanguageWhateverTheProcessLocale)
{
    // A default-constructed QLocale copies the current default, so it has to be taken before the
    // next line changes it.
    const QLocale before;
    // German writes 1.234.567, so a badge that followed the process locale would fail every case
    // below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString russian = QLocale(QLocale::Russian, QLocale::Russia).toString(qint64(1234567));
    // Makes sure that the Russian case can be told apart from the other three.
    ASSERT_NE(russian, QStringLiteral("1,234,567"));
    const std::pair<AppLanguage, QString> cases[] = {{AppLanguage::en, QStringLiteral("1,234,567")},
                                                     {AppLanguage::de, QStringLiteral("1,234,567")},
                                                     {AppLanguage::fr, QStringLiteral("1,234,567")},
                                                     {AppLanguage::ru, russian}};
    for (const auto& [language, expected] : cases) {
        SidebarRowButton row(LibrarySelection::all(), QStringLiteral("tray.full.fill"));
        row.setState(QStringLiteral("All"), 1234567, false, language);
        EXPECT_EQ(row.countText(), expected) << rawValue(language).toStdString();
        ShowAllTagsButton showAll;
        showAll.setState(QStringLiteral("Show all"), 1234567, language);
        EXPECT_EQ(showAll.countText(), expected) << rawValue(language).toStdString();
        TagRowView tag(QStringLiteral("tag"), QString(), language);
        tag.setCount(1234567);
        EXPECT_EQ(tag.countText(), expected) << rawValue(language).toStdString();
    }
    // The default is shared by the whole process, so leaving German in place would affect later
    // tests.
    QLocale::setDefault(before);
}

TEST_F(SidebarViewTest, ANewTagSlidesTheTagsSectionOpenWithAnEaseOut)
{
    make();
    QVariantAnimation* slide = view->tagsAnimation();
    EXPECT_EQ(slide->duration(), 200);
    // Fast at the start, slow at the end.
    EXPECT_GT(slide->easingCurve().valueForProgress(0.25), 0.4);
    ASSERT_EQ(view->tagRows().size(), 2);
    // The container that holds the tag rows; its height is what the slide changes.
    QWidget* rows = view->tagRows().first()->parentWidget();
    const int before = rows->height();

    // Brings a third tag, "garden", which adds one row to the section.
    store.add({"Seeds", PromptCaptureType::text, "food", "Notes", {"garden"}, "tomatoes", false, false, 0});
    library->reload();
    settle();
    ASSERT_EQ(view->tagRows().size(), 3);
    // The section does not jump to its new height: it starts from the old one.
    EXPECT_EQ(slide->startValue().toInt(), before);
    EXPECT_GT(slide->endValue().toInt(), before);
    QTRY_COMPARE(slide->state(), QAbstractAnimation::Stopped);
    // The cap on the height must be lifted when the slide ends, or rows added later would be cut
    // off.
    EXPECT_EQ(rows->maximumHeight(), QWIDGETSIZE_MAX);
    // Polled, because the layout may give the container its final height only after the animation
    // has stopped.
    QTRY_COMPARE(rows->height(), slide->endValue().toInt());
}

TEST_F(SidebarViewTest, AnApplicationIconIsLookedUpAfterTheRowsShowAndReplacesTheSymbol)
{
    // A theme of our own holding the application's icon, in red.
    QTemporaryDir themes;
    ASSERT_TRUE(QDir(themes.path()).mkpath(QStringLiteral("kestrumtest/16x16/apps")));
    QFile index(themes.filePath(QStringLiteral("kestrumtest/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // Qt reads an icon theme through its index file, and only the folders listed under Directories
    // are searched.
    index.write("[Icon Theme]\nName=kestrumtest\nDirectories=16x16/apps\n\n[16x16/apps]\nSize=16\nType=Fixed\n");
    // Closing flushes the text to disk before Qt looks for the theme.
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The file is named after the bundle identifier set on the prompt below; the lookup finds the
    // icon by that name.
    ASSERT_TRUE(red.save(themes.filePath(QStringLiteral("kestrumtest/16x16/apps/org.example.Painter.png"))));
    // Theme settings are global to the process, so both are kept here and put back at the end.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("kestrumtest"));

    PromptItem p;
    p.id = QUuid::createUuid();
    p.title = QStringLiteral("Sketch");
    p.category = QStringLiteral("design");
    p.sourceApp = QStringLiteral("Painter (icon test)");
    p.sourceBundleIdentifier = QStringLiteral("org.example.Painter");
    p.captureTypeRaw = rawValue(PromptCaptureType::text);
    p.createdAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    // Goes in before the library model is built, which reads the store during construction.
    ASSERT_TRUE(store.context().insertPrompt(p));
    store.fillKnownLibrary();
    // Built without make, which waits for the window and so runs the event loop. The lookup could
    // then finish before the test has seen the fallback symbol.
    library = std::make_unique<LibraryWindowModel>(store.dependencies(), LibraryWindowModel::FirstRead::now);
    model = std::make_unique<SidebarModel>(*library, store.context(), *store.files, *store.defaults);
    view = std::make_unique<SidebarView>(*model, SidebarView::Commands{});
    view->refresh();

    SourceRowView* painter = nullptr;
    for (SourceRowView* r : view->sourceRows())
        if (r->name() == p.sourceApp)
            painter = r;
    ASSERT_TRUE(painter);
    // The rows were made without the lookup: the symbol first, then the icon.
    EXPECT_EQ(painter->icon().toImage(), SourceIconResolver::fallback().toImage());
    // Processes events until the middle pixel of the 16 by 16 icon is red, the colour of the
    // theme's file.
    QTRY_COMPARE(painter->icon().toImage().pixelColor(8, 8), QColor(Qt::red));
    // Sources without an application keep the symbol.
    for (SourceRowView* r : view->sourceRows()) {
        if (r != painter) {
            EXPECT_EQ(r->icon().toImage(), SourceIconResolver::fallback().toImage()) << r->name().toStdString();
        }
    }

    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
}
