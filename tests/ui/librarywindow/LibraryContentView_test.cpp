/*
 * Runs the library window's content view against a real store on disk and checks what a user would
 * see: cards, counts, sections, sidebar and messages. Most tests change the selection, the search
 * text or the store, call `refreshNow` to have the view catch up within the same turn, then read
 * the widgets and compare them with the model or with a table of expected values. Work done off
 * the main thread is awaited with `qWaitFor`, and the first-read tests hold it back with
 * semaphores so that the states in between can be examined. The last tests check the card grid
 * itself: how cards are made in slices, reused, and placed in columns by their estimated heights.
 */
#include "support/LibraryStore.h"
#include "support/PromptGridProbe.h"
#include "support/StatementCounter.h"

#include <algorithm>

#include "core/l10n/KestrumTheme.h"
#include "core/librarywindow/LibraryFirstPage.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/librarywindow/PromptGridLayout.h"
#include "core/sidebar/SidebarModel.h"
#include "ui/backup/BusyOverlay.h"
#include "ui/library/BusyIndicator.h"
#include "ui/library/CardGhostCopyButton.h"
#include "ui/library/CardToolbarIconButton.h"
#include "ui/library/PromptCardView.h"
#include "ui/library/ScreenshotMasonryView.h"
#include "ui/librarywindow/LibraryCollectionContent.h"
#include "ui/librarywindow/LibraryCollectionHeader.h"
#include "ui/librarywindow/HotkeyHintView.h"
#include "ui/librarywindow/LibraryContentView.h"
#include "ui/librarywindow/PromptSectionHeader.h"
#include "ui/library/SymbolView.h"
#include "ui/librarywindow/SidebarToggleButton.h"
#include "ui/windows/LibraryWindow.h"
#include "ui/sidebar/CategoryRowView.h"
#include "ui/sidebar/SidebarRowButton.h"
#include "ui/sidebar/SidebarView.h"
#include "ui/sidebar/SourceRowView.h"
#include "ui/sidebar/TagRowView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The prompts the collection shows now, from the widgets themselves.
QSet<QUuid> shownIds(LibraryContentView& view)
{
    // A set, so order does not count here; tests that care about order read the ids from the grid
    // instead.
    QSet<QUuid> ids;
    LibraryCollectionContent* c = view.content();
    switch (c->page()) {
    case LibraryCollectionContent::Page::empty:
    case LibraryCollectionContent::Page::loading: break;
    case LibraryCollectionContent::Page::screenshots:
        // Tiles exist for what is in view; the small library fits.
        for (const LibraryRecord& r : view.model().records()) {
            if (c->screenshotGrid()->tileFor(r.id))
                ids.insert(r.id);
        }
        break;
    case LibraryCollectionContent::Page::singleGrid:
        for (PromptCardView* card : c->singleGrid()->cards())
            ids.insert(card->data().id);
        break;
    case LibraryCollectionContent::Page::sectioned:
        for (PromptGridView* grid : {c->textGrid(), c->photoGrid(), c->screenshotSectionGrid()}) {
            // A hidden section is not on screen, so cards its grid holds must not count as shown.
            if (!grid->isVisibleTo(c))
                continue;
            for (PromptCardView* card : grid->cards())
                ids.insert(card->data().id);
        }
        break;
    }
    return ids;
}

// Gives each test the known library in a shown window of 1050 by 720, with the first read finished
// and the view refreshed.
class LibraryContentViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.fillKnownLibrary();
        // As the application opens it: the first read off the main thread.
        model = std::make_unique<LibraryWindowModel>(store.dependencies(),
                                                     LibraryWindowModel::FirstRead::inBackground);
        view = std::make_unique<LibraryContentView>(*model, *store.defaults);
        view->resize(1050, 720);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Without this wait a test could start on the loading page or on the start of the list,
        // and its expectations would depend on timing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isBusy(); }, 10000));
        view->refreshNow();
    }
    void TearDown() override
    {
        // The view holds a reference to the model, so it has to go first.
        view.reset();
        model.reset();
    }

    // Changing the selection alone leaves the widgets for a later turn; the refresh brings them up
    // to date before this returns.
    void select(const LibrarySelection& s)
    {
        model->setSelection(s);
        view->refreshNow();
    }

    // Looks through the text, picture and single grids and gives null when none has a card for the
    // prompt. The screenshot grids are not searched. Look a card up again after a refresh, since a
    // grid may give an existing card to another prompt.
    PromptCardView* card(const QUuid& id)
    {
        for (PromptGridView* grid : {view->content()->textGrid(), view->content()->photoGrid(),
                                     view->content()->singleGrid()}) {
            if (PromptCardView* c = grid->cardFor(id))
                return c;
        }
        return nullptr;
    }

    // Declared first, so it is destroyed last: the model and the view both use what it owns.
    LibraryStore store;
    std::unique_ptr<LibraryWindowModel> model;
    std::unique_ptr<LibraryContentView> view;
};

// The whole read runs, says so through `read`, and waits for `release`.
void holdTheWholeRead(LibraryWindowModel& model, QSemaphore& read, QSemaphore& release)
{
    // Both semaphores are captured by reference and used off the main thread, so a caller declares
    // them before the model. The rows are already read when `read` is released, so whatever
    // changes after `release` comes from delivering them, not from a slow read.
    model.setLoader([&read, &release](const QString& path, const QString& language) {
        std::optional<LibraryRowsRead> result = LibraryRowsLoader::load(path, language);
        read.release();
        release.acquire();
        return result;
    });
}

} // namespace

TEST_F(LibraryContentViewTest, EverySelectionAndASearchShowExactlyTheirPrompts)
{
    using S = LibrarySelection;
    using T = PromptCaptureType;
    using Page = LibraryCollectionContent::Page;
    // The page depends on the selection and on whether anything matches: a selection by type gives
    // one grid, or tiles for screenshots, the others give sections, and no match gives the empty
    // page. A tag narrowed to one type also counts as a selection by type. The live screenshot is
    // missing from the row for all prompts and appears under its own type.
    const struct {
        S selection;
        QString search;
        Page page;
        QSet<QUuid> expected;
    } table[] = {
        {S::all(), {}, Page::sectioned, {store.deploy, store.groceries, store.dashboard}},
        {S::favorites(), {}, Page::sectioned, {store.groceries}},
        {S::archive(), {}, Page::sectioned, {store.draft, store.oldShot}},
        {S::category("code"), {}, Page::sectioned, {store.deploy}},
        {S::source("Notes"), {}, Page::sectioned, {store.groceries}},
        {S::tag("devops"), {}, Page::sectioned, {store.deploy, store.dashboard}},
        {S::tag("devops", T::text), {}, Page::singleGrid, {store.deploy}},
        {S::captureType(T::text), {}, Page::singleGrid, {store.deploy, store.groceries}},
        {S::captureType(T::textWithScreenshot), {}, Page::singleGrid, {store.dashboard}},
        {S::captureType(T::screenshot), {}, Page::screenshots, {store.sunset}},
        {S::all(), "MISALIGNED", Page::sectioned, {store.dashboard}},
        {S::captureType(T::screenshot), "golden", Page::screenshots, {store.sunset}},
        {S::all(), "no such words", Page::empty, {}},
    };
    for (const auto& row : table) {
        select(row.selection);
        // The search text outlives a change of selection, so each row sets it, and rows without a
        // search clear the one before.
        store.toolbar.setSearchText(row.search);
        view->refreshNow();
        EXPECT_EQ(view->content()->page(), row.page) << row.search.toStdString();
        if (row.page == Page::screenshots) { // tiles are placed once the grid is laid out
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view->content()->screenshotGrid()->tiles().size() == row.expected.size(); }, 5000));
        }
        EXPECT_EQ(shownIds(*view), row.expected) << int(row.selection.kind()) << " " << row.search.toStdString();
        // Just the end of the label is compared, which leaves the words before the number free.
        EXPECT_TRUE(view->header()->countLabel()->text().endsWith(QString::number(row.expected.size())));
    }
    // While searching, the empty state says there are no results.
    EXPECT_EQ(view->content()->emptyTitle()->text(), "No results");
}

TEST_F(LibraryContentViewTest, TypingASearchKeepsTheCardsWithoutReadingTheStoreAndAChangedRowIsReadAgain)
{
    // Counts statements on the connection the window reads through, starting after the first read,
    // so the keystrokes below begin at zero.
    StatementCounter statements(store.context().database().handle());
    const struct {
        QString typed;
        QSet<QUuid> shown;
    } keystrokes[] = {
        {"d", {store.deploy, store.groceries, store.dashboard}},
        {"de", {store.deploy, store.dashboard}},
        {"dep", {store.deploy}},
    };
    for (const auto& key : keystrokes) {
        store.toolbar.setSearchText(key.typed);
        view->refreshNow();
        EXPECT_EQ(shownIds(*view), key.shown) << key.typed.toStdString();
    }
    // Checked before the favorite is toggled, because that write and the read that follows it do
    // run statements.
    EXPECT_EQ(statements.count(), 0);

    // A row that changed is read again for its card.
    ASSERT_FALSE(card(store.deploy)->data().isFavorite);
    ASSERT_TRUE(model->toggleFavorite(store.deploy));
    view->refreshNow();
    EXPECT_TRUE(card(store.deploy)->data().isFavorite);
}

// A keystroke's refresh runs in a posted turn, behind which the window's
// repaint is already queued: the cards it shows must be where they end up,
// not where the cards before them stood until the layout requests come.
TEST_F(LibraryContentViewTest, ASearchsCardsAreLaidOutBeforeTheQueuedLayoutRequests)
{
    // Takes the rectangle of each visible card in the view's coordinates, keyed by prompt. A
    // section that moves therefore shows up as well as a card that moves within its grid.
    const auto placed = [&] {
        QHash<QUuid, QRect> at;
        for (PromptGridView* grid :
             {view->content()->textGrid(), view->content()->photoGrid(), view->content()->singleGrid()}) {
            if (!grid->isVisibleTo(view.get()))
                continue;
            for (PromptCardView* card : grid->cards()) {
                if (card->isVisibleTo(view.get()))
                    at.insert(card->data().id, QRect(card->mapTo(view.get(), QPoint(0, 0)), card->size()));
            }
        }
        return at;
    };
    // The list shrinks, returns to full length, changes to other matches and returns again, so
    // sections both lose and gain cards between two steps.
    for (const QString typed : {"d", "dep", "", "milk", "save", ""}) {
        SCOPED_TRACE(typed.toStdString());
        store.toolbar.setSearchText(typed);
        view->refreshNow();
        const QHash<QUuid, QRect> before = placed();
        // Two empty maps would compare equal and prove nothing.
        ASSERT_FALSE(before.isEmpty());
        // Every layout request queued, and those they queue in turn.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(placed(), before);
    }
}

TEST_F(LibraryContentViewTest, ACardWhosePromptLeftTheListShowsOneThatCameInWithItsTextAtOnce)
{
    // A card taken over by another prompt gets its text from the search index. The test first
    // waits for both texts to be indexed and for the existing cards to finish loading, so a later
    // loading state can come from the keystrokes alone.
    PromptGridView* grid = view->content()->textGrid();
    // The texts are in the search index and the cards made so far have theirs.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<PromptCardView*> cards = grid->cards();
            return model->textIndex().contains(store.groceries) && model->textIndex().contains(store.deploy)
                   && std::none_of(cards.cbegin(), cards.cend(), [](PromptCardView* c) { return c->isLoading(); });
        },
        10000));
    // The matches alternate between two prompts, so the one card left has to change its prompt on
    // the second and the third keystroke.
    const struct {
        QString typed;
        QUuid shown;
        QString text;
    } keystrokes[] = {
        {"kubectl", store.deploy, "kubectl apply -f cluster.yaml"},
        {"milk", store.groceries, "milk, eggs and bread"},
        {"cluster", store.deploy, "kubectl apply -f cluster.yaml"},
    };
    PromptCardView* only = nullptr;
    for (const auto& key : keystrokes) {
        SCOPED_TRACE(key.typed.toStdString());
        store.toolbar.setSearchText(key.typed);
        view->refreshNow();
        const QList<PromptCardView*> cards = grid->cards();
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards.first()->data().id, key.shown);
        // Shown in the same turn, not after a load.
        EXPECT_FALSE(cards.first()->isLoading());
        EXPECT_EQ(cards.first()->loadedText(), std::optional<QString>(key.text));
        // The widget seen first is remembered, and the later keystrokes must show the same one.
        if (!only)
            only = cards.first();
        EXPECT_EQ(cards.first(), only);
    }
    // "kubectl" keeps the card that already showed that prompt; "milk" and "cluster" each give it
    // another, which makes two.
    EXPECT_EQ(grid->reboundCount(), 2u);
    // Its actions are the new prompt's.
    const bool deployWas = store.context().fetchPrompt(store.deploy)->isFavorite;
    const bool groceriesWas = store.context().fetchPrompt(store.groceries)->isFavorite;
    // The card has shown deploy, groceries and deploy again. A click still tied to an earlier
    // prompt would flip the wrong favorite or flip one twice, so both are compared with their
    // values from before.
    only->parts().favorite->click();
    EXPECT_EQ(store.context().fetchPrompt(store.deploy)->isFavorite, !deployWas);
    EXPECT_EQ(store.context().fetchPrompt(store.groceries)->isFavorite, groceriesWas);
}

// An open confirmation belongs to the prompt it was opened for. If the card were handed to another
// prompt, confirming would delete the wrong one, so the grid has to make or use a different card.
TEST_F(LibraryContentViewTest, ACardAskingToDeleteItsPromptIsNotGivenAnother)
{
    PromptGridView* grid = view->content()->textGrid();
    store.toolbar.setSearchText("kubectl");
    view->refreshNow();
    PromptCardView* deploy = grid->cardFor(store.deploy);
    ASSERT_NE(deploy, nullptr);
    deploy->askDelete();
    ASSERT_NE(deploy->deleteConfirmation(), nullptr);
    store.toolbar.setSearchText("milk");
    view->refreshNow();
    ASSERT_NE(grid->cardFor(store.groceries), nullptr);
    EXPECT_NE(grid->cardFor(store.groceries), deploy);
    // The other prompt's card was not obtained by taking over any card, which the differing
    // pointer alone would not show.
    EXPECT_EQ(grid->reboundCount(), 0u);
}

TEST_F(LibraryContentViewTest, ACardsCopyPutsTheFullTextOnTheClipboardAndRaisesTheCount)
{
    PromptCardView* c = card(store.deploy);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->parts().ghostCopy);
    // A known text goes in first, so a copy that does nothing cannot pass on something left on the
    // clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(c->parts().ghostCopy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kubectl apply -f cluster.yaml");
    // Read from the store, so the raised count has been written and is not just shown on the card.
    EXPECT_EQ(store.context().fetchPrompt(store.deploy)->clickCount, 2);
}

TEST_F(LibraryContentViewTest, ACardsDeleteRemovesTheRowAndItsFilesUnlessTheCommitFails)
{
    const QString text = store.files->textFilePath(store.deploy);
    // Finds the button by its destructive role, so the wording and language of the box do not
    // matter. An ASSERT inside this lambda leaves the lambda alone; the test itself goes on.
    auto confirmDelete = [&](PromptCardView* c) {
        c->askDelete();
        QMessageBox* box = c->deleteConfirmation();
        ASSERT_TRUE(box);
        for (QAbstractButton* b : box->buttons()) {
            if (box->buttonRole(b) == QMessageBox::DestructiveRole)
                b->click();
        }
    };

    // From here a delete fails at its commit, until the trigger is dropped further down.
    store.failDeleteCommits();
    confirmDelete(card(store.deploy));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->openMessage() != nullptr; }, 5000));
    // Row and file must both survive. A file removed ahead of the commit would be lost here while
    // its row remained.
    EXPECT_TRUE(store.context().fetchPrompt(store.deploy));
    EXPECT_TRUE(QFile::exists(text));
    view->openMessage()->close();
    view->refreshNow();
    // The card is looked up again, because the refresh may have put the prompt on another widget.
    ASSERT_TRUE(card(store.deploy));

    QString error;
    // The trigger is dropped over a connection of its own, after which the same delete goes
    // through.
    std::unique_ptr<Database> db = Database::open(store.container->path(), false, &error);
    ASSERT_TRUE(db && db->exec("DROP TRIGGER injected_commit_failure", &error));
    confirmDelete(card(store.deploy));
    // Row and file are gone as soon as the button's click returns; the cards may follow some turns
    // later, hence the wait below.
    EXPECT_FALSE(store.context().fetchPrompt(store.deploy));
    EXPECT_FALSE(QFile::exists(text));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownIds(*view).contains(store.deploy); }, 5000));
    EXPECT_EQ(shownIds(*view), (QSet<QUuid>{store.groceries, store.dashboard}));
}

TEST_F(LibraryContentViewTest, OpeningACardAsksForTheEditor)
{
    QSignalSpy opened(view.get(), &LibraryContentView::openPromptRequested);
    PromptCardView* c = card(store.groceries);
    ASSERT_TRUE(c && c->parts().preview);
    // The request is made on the model instead of by a click on the card. It must reach the
    // outside as the view's signal, with the prompt's id as first argument.
    model->open(store.groceries);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<QUuid>(), store.groceries);
}

TEST_F(LibraryContentViewTest, TheDensitySwitchWritesTheDefaultAndRelaysTheCards)
{
    QTest::mouseClick(view->header()->modeButton(PromptDisplayMode::compact), Qt::LeftButton);
    // The default is written during the click, while the cards may take the new density in a later
    // turn.
    EXPECT_EQ(store.defaults->string("promptDisplayMode"), "compact");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->content()->textGrid()->mode() == PromptDisplayMode::compact; }, 5000));
    EXPECT_TRUE(view->header()->modeButton(PromptDisplayMode::compact)->isChecked());
    // Screenshots have no density to choose, so the switch disappears with that selection.
    select(LibrarySelection::captureType(PromptCaptureType::screenshot));
    EXPECT_FALSE(view->header()->modeSwitch()->isVisibleTo(view.get()));
}

TEST_F(LibraryContentViewTest, ClickingTheActiveDensityKeepsItHighlighted)
{
    // Starting with compact and then going back means that both buttons are tried as the active
    // one.
    for (PromptDisplayMode mode : {PromptDisplayMode::compact, PromptDisplayMode::comfortable}) {
        QToolButton* chosen = view->header()->modeButton(mode);
        QToolButton* other = view->header()->modeButton(mode == PromptDisplayMode::compact
                                                            ? PromptDisplayMode::comfortable
                                                            : PromptDisplayMode::compact);
        QTest::mouseClick(chosen, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->content()->textGrid()->mode() == mode; }, 5000));
        // Two more clicks, each checked: if a click on the active button switched it off, a second
        // click would switch it on again and hide the mistake.
        for (int again = 0; again < 2; ++again) {
            QTest::mouseClick(chosen, Qt::LeftButton);
            // Lets a queued reaction to the click run before the buttons are looked at.
            QCoreApplication::processEvents();
            EXPECT_TRUE(chosen->isChecked()) << int(mode) << again;
            EXPECT_FALSE(other->isChecked()) << int(mode) << again;
            EXPECT_EQ(view->content()->textGrid()->mode(), mode);
        }
    }
}

TEST_F(LibraryContentViewTest, PickedScreenshotsAreDeletedAfterConfirmation)
{
    select(LibrarySelection::captureType(PromptCaptureType::screenshot));
    EXPECT_FALSE(view->header()->deleteSelectedButton()->isVisibleTo(view.get()));
    // The picture is picked through the grid's own method; the button in the header follows with
    // the refresh.
    view->content()->screenshotGrid()->toggleSelection(store.sunset);
    view->refreshNow();
    QPushButton* button = view->header()->deleteSelectedButton();
    ASSERT_TRUE(button->isVisibleTo(view.get()));
    EXPECT_TRUE(button->text().endsWith("(1)"));
    button->click();
    // The box is already open when the click returns, and the click does not wait for an answer,
    // otherwise this line would not be reached.
    QMessageBox* box = view->openMessage();
    ASSERT_TRUE(box);
    // The number has been filled into the message's placeholder.
    EXPECT_FALSE(box->text().contains("%d"));
    for (QAbstractButton* b : box->buttons()) {
        if (box->buttonRole(b) == QMessageBox::DestructiveRole)
            b->click();
    }
    EXPECT_FALSE(store.context().fetchPrompt(store.sunset));
    // The deleted picture has to leave the selection too, or the header would go on counting it.
    EXPECT_TRUE(model->selectedScreenshotIDs().isEmpty());
}

TEST_F(LibraryContentViewTest, EverySidebarBadgeCountsWhatItsRowLists)
{
    SidebarView* sidebar = view->sidebar();
    // Every kind of row, each clicked as the user would.
    QList<std::pair<QWidget*, std::function<QString()>>> rows;
    for (SidebarRowButton* b : sidebar->libraryRows() + sidebar->typeRows())
        rows.append({b, [b] { return b->countText(); }});
    for (SourceRowView* r : sidebar->sourceRows())
        rows.append({r, [r] { return r->countText(); }});
    for (CategoryRowView* r : sidebar->categoryRows())
        rows.append({r, [r] { return r->countText(); }});
    for (TagRowView* r : sidebar->tagRows())
        rows.append({r, [r] { return r->countText(); }});
    ASSERT_EQ(sidebar->sourceRows().size(), 3);   // Terminal, Notes, Browser: the screenshot's Camera is not live
    ASSERT_EQ(sidebar->categoryRows().size(), 3); // code, food, design
    ASSERT_EQ(sidebar->tagRows().size(), 2);      // devops, home
    // Rows made by the last refresh are laid out (and a new tag list has
    // slid open) a few turns later; a user clicks them only then.
    QTRY_VERIFY(std::all_of(rows.cbegin(), rows.cend(), [](const auto& r) {
        // A mouse click needs a row at its full height with some part of it actually visible.
        return r.first->height() == r.first->sizeHint().height() && !r.first->visibleRegion().isEmpty();
    }));
    for (const auto& [row, count] : rows) {
        // Read before the click, so this is the number the user saw when choosing the row.
        const QString badge = count();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        view->refreshNow();
        // The badge is text in the format of the locale, possibly with group separators, so the
        // same locale turns it back into a number.
        EXPECT_EQ(QLocale().toLongLong(badge), model->displayed().size()) << row->metaObject()->className();
        // Tiles exist just for what is in view and are placed after layout, so for screenshots the
        // comparison with the model above has to do.
        if (model->selection().kind() == LibrarySelection::Kind::captureType
            && model->selection().type() == PromptCaptureType::screenshot) {
            continue;
        }
        EXPECT_EQ(qsizetype(shownIds(*view).size()), model->displayed().size());
    }
}

// Texts are paged ten at a time, while the picture section lists all its prompts and saves work by
// making cards late. Both are checked on one library of 25 texts and 120 pictures.
TEST(LibraryContentViewPaging, TextSectionGrowsByTenAndCardsAreMadeLazily)
{
    LibraryStore store;
    for (int i = 0; i < 25; ++i)
        store.add({QStringLiteral("text %1").arg(i), PromptCaptureType::text, "general", "Notes", {}, "body", false,
                   false, i});
    for (int i = 0; i < 120; ++i)
        store.add({QStringLiteral("photo %1").arg(i), PromptCaptureType::textWithScreenshot, "general", "Notes", {},
                   "body", false, false, 100 + i});
    LibraryWindowModel model(store.dependencies());
    LibraryContentView view(model, *store.defaults);
    view.resize(1050, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    LibraryCollectionContent* c = view.content();
    // `itemCount` is how many prompts the grid lists, `builtCount` how many of them have a card
    // widget so far.
    EXPECT_EQ(c->textGrid()->itemCount(), 10);
    EXPECT_TRUE(c->pagingControls()->isVisibleTo(&view));
    c->showMoreButton()->click();
    view.refreshNow();
    EXPECT_EQ(c->textGrid()->itemCount(), 20);
    c->showMoreButton()->click();
    view.refreshNow();
    // The third page has five texts left, so the grid stops at 25 instead of 30, and the button
    // for more goes away.
    EXPECT_EQ(c->textGrid()->itemCount(), 25);
    EXPECT_FALSE(c->pagingControls()->isVisibleTo(&view));

    // Far below the view, most photo cards are not made yet.
    PromptGridView* photos = c->photoGrid();
    EXPECT_EQ(photos->itemCount(), 120);
    EXPECT_LT(photos->builtCount(), 120);
    QScrollBar* bar = c->sectionedScroller()->verticalScrollBar();
    // Scrolling to the end (the end moves as cards are made) makes the rest.
    qsizetype madeBeforeScrolling = photos->builtCount();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Set again on each poll, because new cards lengthen the content and move the maximum;
            // a single jump would stop short of the real end.
            bar->setValue(bar->maximum());
            return photos->builtCount() == 120;
        },
        30000));
    // Shows that scrolling made cards. The count of 120 alone would also hold if they had been
    // there from the start.
    EXPECT_GT(photos->builtCount(), madeBeforeScrolling);
    EXPECT_EQ(photos->builtCount(), 120);
}

// Closing must hide the window and keep its widgets, which is what preserves the scroll position
// and the search.
TEST(LibraryWindowLifecycle, ClosingHidesAndShowingAgainKeepsScrollAndSearch)
{
    LibraryStore store;
    for (int i = 0; i < 60; ++i)
        store.add({QStringLiteral("photo %1").arg(i), PromptCaptureType::textWithScreenshot, "general", "Notes", {},
                   "body", false, false, i});
    LibraryWindowModel model(store.dependencies());
    auto* view = new LibraryContentView(model, *store.defaults);
    LibraryWindow window(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The search matches all sixty prompts, so the list stays long enough to scroll.
    store.toolbar.setSearchText(QStringLiteral("photo"));
    view->refreshNow();
    QScrollBar* bar = view->content()->sectionedScroller()->verticalScrollBar();
    // A scroll bar cuts a value down to its maximum, so 600 can be set once the content is taller
    // than that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 600; }, 5000));
    bar->setValue(600);
    window.close();
    EXPECT_FALSE(window.isVisible());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(bar->value(), 600);
    EXPECT_EQ(store.toolbar.searchText(), "photo");
}

TEST(LibraryWindowFirstRead, TheWindowShowsASpinnerUntilTheBackgroundReadIsIn)
{
    LibraryStore store;
    store.fillKnownLibrary();
    // Declared ahead of the model, which keeps them alive longer than the worker that uses them.
    QSemaphore read, release;
    LibraryWindowModel model(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
    model.setFirstPageReader({}); // no start of the list read apart
    holdTheWholeRead(model, read, release);
    LibraryContentView view(model, *store.defaults);
    view.resize(1050, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The worker now has the rows and is waiting, so the model cannot yet have delivered them.
    ASSERT_TRUE(read.tryAcquire(1, 10000));
    view.refreshNow();
    LibraryCollectionContent* c = view.content();
    EXPECT_EQ(c->page(), LibraryCollectionContent::Page::loading);
    const QList<BusyIndicator*> spinners = c->currentWidget()->findChildren<BusyIndicator*>();
    ASSERT_EQ(spinners.size(), 1);
    EXPECT_TRUE(spinners[0]->isVisible());
    // No number is shown while the library's size is unknown; a zero would be wrong.
    EXPECT_FALSE(view.header()->countLabel()->isVisible());

    // One permit lets one read through.
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->page() == LibraryCollectionContent::Page::sectioned; }, 10000));
    EXPECT_EQ(shownIds(view), (QSet<QUuid>{store.deploy, store.groceries, store.dashboard}));
    EXPECT_TRUE(view.header()->countLabel()->isVisible());
}

TEST(LibraryWindowFirstRead, TheStartOfTheListShowsWithoutCountsUntilTheWholeReadIsIn)
{
    LibraryStore store;
    store.fillKnownLibrary();
    // With two texts in the known library, fourteen more make sixteen, more than the ten of a
    // page. Their last values start at 10, which places them behind the known ones.
    for (int i = 0; i < 14; ++i)
        store.add({QStringLiteral("Older %1").arg(i), PromptCaptureType::text, "misc", "Notes", {}, {}, false, false,
                   10 + i});
    QSemaphore read, release;
    LibraryWindowModel model(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
    holdTheWholeRead(model, read, release);
    LibraryContentView view(model, *store.defaults);
    view.resize(1050, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(read.tryAcquire(1, 10000));
    LibraryCollectionContent* c = view.content();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->page() == LibraryCollectionContent::Page::sectioned; }, 10000));
    // The sections are up although the whole read is still held, so what they show comes from the
    // first page.
    EXPECT_TRUE(model.isLoading());
    // The newest ten texts and the text with a picture: the page the whole read shows.
    QSet<QUuid> page{store.deploy, store.groceries, store.dashboard};
    for (const LibraryRecord& row : model.firstPage()->rows) {
        // The number after "Older " decides: 0 to 7 belong to the page. With deploy and groceries
        // that makes ten texts.
        if (row.title.startsWith(QStringLiteral("Older ")) && row.title.mid(6).toInt() < 8)
            page.insert(row.id);
    }
    // Eight older texts, deploy, groceries and dashboard. A first page with fewer rows would fail
    // here and not in the wait below.
    ASSERT_EQ(page.size(), 11);
    // The grids make their cards over several turns, so the complete page may take a moment to
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(view) == page; }, 10000));
    // No count of what is not read yet, and no paging.
    EXPECT_FALSE(view.header()->countLabel()->isVisible());
    for (PromptSectionHeader* header : c->findChildren<PromptSectionHeader*>())
        EXPECT_FALSE(header->countLabel()->isVisible());
    EXPECT_FALSE(c->pagingControls()->isVisible());

    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy() && c->pagingControls()->isVisible(); }, 10000));
    // The same prompts as before the whole read: its arrival adds counts and paging without
    // changing the cards on the page.
    EXPECT_EQ(shownIds(view), page);
    EXPECT_TRUE(view.header()->countLabel()->isVisible());
    for (PromptSectionHeader* header : c->findChildren<PromptSectionHeader*>()) {
        // A section without prompts is hidden together with its label, so its header is passed
        // over.
        if (header->isVisibleTo(c)) {
            EXPECT_TRUE(header->countLabel()->isVisible());
        }
    }
}

// The first cards show the texts read with the first page as they are made,
// and keep their places and content when the whole read and the text index
// come: nothing on screen moves or loads again.
TEST(LibraryWindowFirstRead, TheFirstCardsAreMadeWithTheirTextsAndStayAsTheyAre)
{
    LibraryStore store;
    // A tall newest text and short ones: balanced by their heights, the
    // columns differ from those of cards of unknown height.
    for (int i = 0; i < 12; ++i) {
        // The first text has seven line breaks and the others one line each, enough of a
        // difference to change the order in which the columns fill.
        const QString text = i == 0 ? QStringLiteral("line\n").repeated(7) : QStringLiteral("short %1").arg(i);
        store.add({QStringLiteral("Text %1").arg(i), PromptCaptureType::text, "misc", "Notes", {}, text, false, false,
                   i});
    }
    QSemaphore read, release;
    LibraryWindowModel model(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
    holdTheWholeRead(model, read, release);
    // Each text read with the page is reversed: the card shows where its text
    // came from, and its estimated height stays the same.
    model.setFirstPageReader([&](const QString& path, const QString& language, const LibraryQueryState& state) {
        std::optional<LibraryFirstPage> page = LibraryFirstPage::read(path, language, state);
        if (page) {
            page->loadContents(*store.files);
            for (PromptCardContent& content : page->contents)
                std::reverse(content.text->begin(), content.text->end());
        }
        return page;
    });
    LibraryContentView view(model, *store.defaults);
    view.resize(1050, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(read.tryAcquire(1, 10000));
    LibraryCollectionContent* c = view.content();
    PromptGridView* grid = c->textGrid();
    // Four cards are enough to show the balance, and the whole read is still held back at this
    // point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.firstPage() && grid->builtCount() >= 4; }, 10000));
    ASSERT_TRUE(model.isLoading());
    const QList<PromptCardView*> cards = grid->cards();
    QList<int> columns;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        PromptCardView* card = cards[i];
        SCOPED_TRACE(card->data().title.toStdString());
        ASSERT_TRUE(card->data().textFilePath);
        // The expected text is the stored file turned around. "short 1" must appear as "1 trohs";
        // the plain text would mean that the card had loaded the file itself.
        QString reversed = *store.files->loadText(*card->data().textFilePath);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(card->loadedText(), reversed);
        EXPECT_FALSE(card->isLoading());
        columns.append(grid->columnOf(i));
    }
    // Placed by their heights, not side by side in turn.
    EXPECT_EQ(columns.mid(0, 3), (QList<int>{0, 1, 1}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Taken after the pending layout requests, so a later difference is a real move and not the
    // first layout finishing late.
    QList<QRect> places;
    for (PromptCardView* card : cards)
        places.append(QRect(card->mapTo(&view, QPoint()), card->size()));

    release.release();
    // Waits for the text index as well, since its arrival is a second occasion on which cards
    // could be laid out or loaded again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy() && !model.textIndex().isEmpty(); }, 10000));
    view.refreshNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The first page is dropped once the whole read has replaced it.
    ASSERT_EQ(model.firstPage(), nullptr);
    ASSERT_GE(grid->cards().size(), cards.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        // The same widgets, not new ones for the same prompts.
        EXPECT_EQ(grid->cards()[i], cards[i]);
        EXPECT_EQ(grid->columnOf(i), columns[i]);
        EXPECT_EQ(QRect(cards[i]->mapTo(&view, QPoint()), cards[i]->size()), places[i]);
        // The index has the plain text, so a card that still differs from it has kept the reversed
        // one and was not loaded again.
        EXPECT_NE(cards[i]->loadedText(), model.textIndex().value(cards[i]->data().id));
    }
}

TEST(LibraryWindowFirstRead, TheFrameShowsASpinnerAndThePartsFollowOnePerTurn)
{
    LibraryStore store;
    store.fillKnownLibrary();
    QSemaphore release;
    LibraryWindowModel model(store.dependencies(), LibraryWindowModel::FirstRead::inBackground);
    model.setFirstPageReader({});
    // Waits before reading, so the model stays in its loading state through the whole build-up of
    // the view.
    model.setLoader([&](const QString& path, const QString& language) {
        release.acquire();
        return LibraryRowsLoader::load(path, language);
    });
    LibraryContentView view(model, *store.defaults);
    view.resize(1050, 720);
    // What exists of each part, counted without asking the view (asking
    // makes them), and whether the spinner still stands for the collection.
    const auto parts = [&] {
        return std::array<qsizetype, 4>{view.findChildren<SidebarView*>().size(),
                                        view.findChildren<LibraryCollectionHeader*>().size(),
                                        view.findChildren<LibraryCollectionContent*>().size(),
                                        view.placeholder() ? 1 : 0};
    };
    using Parts = std::array<qsizetype, 4>;
    EXPECT_FALSE(view.isBuilt());
    EXPECT_EQ(parts(), (Parts{0, 0, 0, 1}));
    ASSERT_NE(view.placeholder(), nullptr);
    EXPECT_EQ(view.placeholder()->findChildren<BusyIndicator*>().size(), 1);

    // Showing starts the read at once, before the parts are made.
    view.show();
    EXPECT_TRUE(model.isLoading());
    // Begins with the state right after `show`, which must still be the bare frame with its
    // spinner.
    QList<Parts> seen{parts()};
    // A state is added when it differs from the last one, so turns without a change leave no
    // entry. The limit of 100 ends the loop if the view never gets finished.
    for (int turn = 0; turn < 100 && !view.isBuilt(); ++turn) {
        QCoreApplication::sendPostedEvents();
        if (parts() != seen.last())
            seen.append(parts());
    }
    ASSERT_TRUE(view.isBuilt());
    // The collection is made in one turn and takes the spinner's place in the next.
    EXPECT_EQ(seen, (QList<Parts>{{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}}));
    EXPECT_EQ(view.placeholder(), nullptr);
    // The read is still held, so the finished collection goes on showing the wait with a page of
    // its own.
    EXPECT_EQ(view.content()->page(), LibraryCollectionContent::Page::loading);

    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.content()->page() == LibraryCollectionContent::Page::sectioned; },
                                10000));
    EXPECT_EQ(shownIds(view), (QSet<QUuid>{store.deploy, store.groceries, store.dashboard}));
}

// A caller must not get null for a part that has not had its turn yet, so asking for one of them
// completes the view on the spot.
TEST(LibraryWindowFirstRead, AskingForAPartMakesTheRestAtOnce)
{
    LibraryStore store;
    store.fillKnownLibrary();
    LibraryWindowModel model(store.dependencies());
    // The accessors return different widget types; QObject is a base they share, which lets one
    // table hold them.
    const std::function<QObject*(LibraryContentView&)> asks[] = {
        [](LibraryContentView& v) { return v.content(); },
        [](LibraryContentView& v) { return v.header(); },
        [](LibraryContentView& v) { return v.sidebar(); },
        [](LibraryContentView& v) { return v.hintLine(); },
        [](LibraryContentView& v) { return v.busyOverlay(); },
    };
    // Each accessor gets a view of its own, because the first call completes the view and would
    // leave nothing for the next to prove.
    for (const auto& ask : asks) {
        LibraryContentView view(model, *store.defaults);
        EXPECT_FALSE(view.isBuilt());
        EXPECT_NE(ask(view), nullptr);
        EXPECT_TRUE(view.isBuilt());
        EXPECT_EQ(view.placeholder(), nullptr);
        // Building by request must not leave a second collection from the building by turns.
        EXPECT_EQ(view.findChildren<LibraryCollectionContent*>().size(), 1);
    }
}

TEST_F(LibraryContentViewTest, ASidebarRenameOrDeleteShowsBusyThenTheCardsFollowAtOnce)
{
    SidebarModel& sidebar = view->sidebarModel();
    // BEGIN IMMEDIATE takes SQLite's write lock on a separate connection. The sidebar's write then
    // has to wait as long as the returned connection keeps its transaction open, which makes the
    // busy state last long enough to check.
    const auto holdStore = [&] {
        QString error;
        std::unique_ptr<Database> holder = Database::open(store.container->path(), false, &error);
        EXPECT_TRUE(holder && holder->exec("BEGIN IMMEDIATE", &error)) << error.toStdString();
        return holder;
    };
    // The commit frees the lock, the waiting write goes through, and the view is refreshed once
    // the sidebar is idle.
    const auto release = [&](std::unique_ptr<Database>& holder) {
        QString error;
        EXPECT_TRUE(holder->exec("COMMIT", &error)) << error.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sidebar.isBusy(); }, 10000));
        view->refreshNow();
    };

    select(LibrarySelection::category("code"));
    ASSERT_EQ(shownIds(*view), QSet<QUuid>{store.deploy});
    std::unique_ptr<Database> holder = holdStore();
    // True here means that the rename was accepted; the write itself is still waiting for the
    // lock.
    ASSERT_TRUE(sidebar.rename(SidebarModel::Kind::category, "code", "Dev"));
    // While the worker waits, the window is covered and still draws.
    EXPECT_TRUE(view->busyOverlay()->isVisible());
    // Events are still handled while the write waits, so the main thread is not the one blocked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->busyOverlay()->isVisible());
    release(holder);
    EXPECT_FALSE(view->busyOverlay()->isVisible());
    // The renamed category stays selected with its card, not an empty page.
    EXPECT_EQ(model->selection(), LibrarySelection::category("Dev"));
    // The cards below come from what the write reported and not from a read that is still running.
    EXPECT_FALSE(model->isRefreshing());
    EXPECT_EQ(shownIds(*view), QSet<QUuid>{store.deploy});

    select(LibrarySelection::all());
    ASSERT_TRUE(card(store.groceries));
    // The new transaction is opened before the old connection is replaced, which works because
    // `release` has already committed the first.
    holder = holdStore();
    // Deleting takes two steps: the request names what is to go, the confirmation starts the
    // write.
    sidebar.requestDelete(SidebarModel::Kind::source, "Notes");
    ASSERT_TRUE(sidebar.confirmDelete(SidebarModel::Kind::source));
    EXPECT_TRUE(view->busyOverlay()->isVisible());
    release(holder);
    // The deleted prompt's card is gone with the write, no re-read awaited.
    EXPECT_FALSE(model->isRefreshing());
    EXPECT_FALSE(card(store.groceries));
    EXPECT_FALSE(shownIds(*view).contains(store.groceries));
}

TEST_F(LibraryContentViewTest, ARenameReadsOnlyTheCardsOfTheRenamedPromptsAgain)
{
    SidebarModel& sidebar = view->sidebarModel();
    select(LibrarySelection::all());
    ASSERT_TRUE(card(store.deploy));
    ASSERT_TRUE(card(store.groceries));
    // What reading every card again costs in statements.
    view->content()->cardDataMayHaveChanged();
    int everyCard = 0;
    {
        // The block ends this counter before the second one starts on the same connection.
        StatementCounter statements(store.context().database().handle());
        view->refreshNow();
        everyCard = statements.count();
    }
    // If a full read cost nothing, the comparison with it below would have no meaning.
    ASSERT_GT(everyCard, 0);

    // A rename that changes one prompt (and the hand-kept category list):
    // that card shows the new name, the others are not read again.
    // The write has a connection of its own: this counts the window's reads.
    StatementCounter statements(store.context().database().handle());
    ASSERT_TRUE(sidebar.rename(SidebarModel::Kind::category, "code", "Dev"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sidebar.isBusy(); }, 10000));
    view->refreshNow();
    // More than none, because the renamed prompt's card has to be read again, and fewer than for
    // the whole list, because the others keep their data.
    EXPECT_GT(statements.count(), 0);
    EXPECT_LT(statements.count(), everyCard);
    ASSERT_TRUE(card(store.deploy));
    EXPECT_EQ(card(store.deploy)->data().category, "Dev");
}

TEST_F(LibraryContentViewTest, SectionBadgesUseTheSingularForOneAndTheCountHasItsSymbol)
{
    select(LibrarySelection::all());
    ASSERT_EQ(view->content()->page(), LibraryCollectionContent::Page::sectioned);
    EXPECT_EQ(view->header()->countIcon()->symbol(), QStringLiteral("square.stack.3d.up"));
    EXPECT_TRUE(view->header()->countIcon()->isVisible());
    // Two text prompts and one with a picture are live.
    const struct {
        const char* language;
        const char* texts;
        const char* photos;
    } cases[] = {
        {"en", "2 items", "1 item"},
        {"de", "2 Einträge", "1 Eintrag"},
        {"fr", "2 éléments", "1 élément"},
        {"ru", "2 шт.", "1 шт."},
    };
    for (const auto& c : cases) {
        // The language is changed in the stored defaults, and the next refresh has to pick it up
        // without the view being made again.
        store.defaults->setValue("appLanguage", c.language);
        view->refreshNow();
        // The expected words contain letters outside ASCII and are decoded from UTF-8.
        EXPECT_EQ(view->content()->textSectionHeader()->countLabel()->text(), QString::fromUtf8(c.texts)) << c.language;
        EXPECT_EQ(view->content()->photoSectionHeader()->countLabel()->text(), QString::fromUtf8(c.photos))
            << c.language;
    }
    store.defaults->setValue("appLanguage", "en");
}

TEST_F(LibraryContentViewTest, TheSidebarCollapsesAndExpandsWithAnEaseOut)
{
    QWidget* column = view->sidebarColumn();
    SidebarView* sidebar = view->sidebar();
    ASSERT_EQ(column->width(), LibraryContentView::sidebarWidth);
    EXPECT_EQ(view->collapseAnimation()->duration(), 250);
    // Fast at the start, slow at the end.
    const QEasingCurve curve = view->collapseAnimation()->easingCurve();
    // After a quarter of the time more than 0.40 of the way is done, where a steady movement would
    // have 0.25.
    EXPECT_GT(curve.valueForProgress(0.25), 0.25 + 0.15);
    // The third quarter of the time covers less than a quarter of the way, so the movement is
    // already slowing down.
    EXPECT_LT(curve.valueForProgress(0.75) - curve.valueForProgress(0.5), 0.25);

    const struct {
        bool collapsed;
        int width;
        int minimumWidth;
    } steps[] = {{true, 0, 760}, {false, LibraryContentView::sidebarWidth, 930}};
    for (const auto& step : steps) {
        // The middle of the 24 by 24 button.
        QTest::mouseClick(view->sidebarToggle(), Qt::LeftButton, {}, QPoint(12, 12));
        EXPECT_EQ(view->sidebarCollapsed(), step.collapsed);
        // The minimum width changes with the click and does not wait for the animation to end.
        EXPECT_EQ(view->minimumWidth(), step.minimumWidth);
        // Not an instant hide: the column is still on screen when the click returns.
        EXPECT_TRUE(column->isVisible());
        EXPECT_EQ(view->collapseAnimation()->state(), QAbstractAnimation::Running);
        // Width and state are awaited separately, since the last width may be set just before the
        // animation reports its end.
        QTRY_COMPARE(column->width(), step.width);
        QTRY_COMPARE(view->collapseAnimation()->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(column->isVisible(), !step.collapsed);
        // Cut away, never squeezed.
        EXPECT_EQ(sidebar->width(), LibraryContentView::sidebarWidth);
    }
}

TEST(SidebarToggleButtonTest, ASquareWithARoundedFillUnderThePointer)
{
    SidebarToggleButton toggle;
    toggle.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggle));
    EXPECT_EQ(toggle.size(), QSize(24, 24));
    // The pointer may start over the new window.
    QEvent away(QEvent::Leave);
    // Sends the button a leave event, so the idle picture does not depend on where the real
    // pointer happens to be.
    QApplication::sendEvent(&toggle, &away);
    ASSERT_FALSE(toggle.isHovered());
    const QImage idle = toggle.grab().toImage();
    QEnterEvent enter(QPointF(2, 12), QPointF(2, 12), QPointF(2, 12));
    QApplication::sendEvent(&toggle, &enter);
    ASSERT_TRUE(toggle.isHovered());
    const QImage hovered = toggle.grab().toImage();
    // Filled near the edge, but not in the very corner (rounded).
    const qreal ratio = hovered.devicePixelRatio();
    // The image is in device pixels and the point in logical ones. At a ratio of 2, (2, 12)
    // becomes (4, 24).
    const QPoint edge = (QPointF(2, 12) * ratio).toPoint();
    EXPECT_EQ(hovered.pixelColor(edge).rgb(), KestrumTheme::sidebarHoverRow().rgb());
    EXPECT_NE(hovered.pixelColor(edge), idle.pixelColor(edge));
    // The corner pixel stays as it was when idle, which a fill with square corners would change.
    EXPECT_EQ(hovered.pixelColor(0, 0), idle.pixelColor(0, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&toggle, &leave);
    EXPECT_FALSE(toggle.isHovered());
    // The whole picture is compared, so no trace of the fill may remain.
    EXPECT_TRUE(toggle.grab().toImage() == idle);
}

TEST(LibraryContentViewPaging, AGridsFirstCardsComeAFewPerTurnAndLaterListsReuseThemAtOnce)
{
    QScrollArea scroller;
    auto* grid = new PromptGridView(&scroller);
    // The scroll area takes ownership of the grid, so the test does not delete it.
    scroller.setWidget(grid);
    scroller.setWidgetResizable(true);
    scroller.resize(900, 700);
    scroller.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroller));
    QList<QUuid> items;
    for (int i = 0; i < PromptGridView::batchSize; ++i)
        items.append(QUuid::createUuid());
    int made = 0;
    // Counts how often the grid asks for a card's data, which shows that cards are not prepared
    // ahead of being made.
    const auto dataFor = [&made](const QUuid& id) {
        ++made;
        PromptCardData data;
        data.id = id;
        data.title = QStringLiteral("card");
        return data;
    };
    // Hands over the list with the same height of 120 for each prompt, so the texts play no part
    // in this test.
    const auto set = [&](const QList<QUuid>& list) {
        grid->setItems(
            list, PromptDisplayMode::comfortable, AppLanguage::en, std::nullopt, [](const QUuid&) { return 120; },
            dataFor, {});
    };
    set(items);
    // A slice in the first turn, then a slice at most per turn (fewer when
    // the cards come slowly) until the first batch is made, in view or not.
    EXPECT_EQ(grid->builtCount(), PromptGridView::sliceSize);
    EXPECT_EQ(made, PromptGridView::sliceSize);
    qsizetype last = grid->builtCount();
    for (int turn = 0; turn < 50 && grid->builtCount() < items.size(); ++turn) {
        QCoreApplication::sendPostedEvents();
        const qsizetype now = grid->builtCount();
        // Bounds the work of one turn. More than a slice at once would hold up the window while a
        // long list is being built.
        EXPECT_LE(now - last, PromptGridView::sliceSize);
        last = now;
    }
    EXPECT_EQ(grid->builtCount(), items.size());
    EXPECT_EQ(made, items.size());
    // The same prompts in another order: all placed in this turn, none made anew.
    const QList<PromptCardView*> before = grid->cards();
    std::reverse(items.begin(), items.end());
    set(items);
    EXPECT_EQ(grid->builtCount(), items.size());
    const QList<PromptCardView*> after = grid->cards();
    // Compared as sets of pointers, because the reversed list may put the widgets in another
    // order.
    EXPECT_EQ(QSet<PromptCardView*>(after.cbegin(), after.cend()), QSet<PromptCardView*>(before.cbegin(), before.cend()));
    EXPECT_EQ(grid->cards().size(), items.size());
    // Shows that the order was really taken over and not just the old cards kept where they were.
    EXPECT_EQ(grid->cards().first()->data().id, items.first());
}

namespace {

// The columns the comfortable balance gives a whole list of these prompts,
// from their indexed texts.
QList<int> expectedColumns(const LibraryWindowModel& model, const QList<QUuid>& ids, PromptCaptureType type)
{
    // Estimates each height from the indexed text and has the helper balance the whole list at
    // once. The grid places its cards bit by bit and must come to the same columns. A prompt
    // missing from the index counts as empty text, so callers wait for the index first.
    QList<int> heights;
    for (const QUuid& id : ids)
        heights.append(PromptGridLayout::estimatedComfortableHeight(model.textIndex().value(id), type));
    return test::wholeListColumns(heights);
}

using test::madeColumns;
using test::madeIds;

} // namespace

TEST(LibraryContentViewColumns, APromptWhoseTextChangedIsPlacedByItsNewHeight)
{
    LibraryStore store;
    QList<QUuid> ids;
    for (int i = 0; i < 6; ++i)
        ids.append(store.add({QStringLiteral("Text %1").arg(i), PromptCaptureType::text, "general", "Notes", {},
                              QStringLiteral("short %1").arg(i), false, false, i}));
    LibraryWindowModel model(store.dependencies());
    LibraryContentView view(model, *store.defaults);
    view.resize(1050, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A text not indexed yet would give another height, and with it other columns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy() && model.textIndex().size() == ids.size(); }, 10000));
    view.refreshNow();
    // The columns are balanced by height in this density, which the table below relies on.
    ASSERT_EQ(view.displayMode(), PromptDisplayMode::comfortable);
    PromptGridView* grid = view.content()->textGrid();

    const QString sevenLines = QStringLiteral("line\n").repeated(6) + QStringLiteral("line");
    // Each row rewrites one prompt's file, as an edit saves it.
    const struct {
        // Index of the prompt to rewrite, or -1 for the list as it was first shown. The edits add
        // up: each row starts from the texts the rows before it left.
        qsizetype edited;
        QString text;
        // Each card goes to the lower column, the left one on a tie. With prompts 0 and 2 tall: 0
        // goes left and 1 right, 2 goes right above the single short card, 3 goes left. Both
        // columns now hold one tall and one short card, so 4 goes left by the tie and 5 right,
        // giving 0, 1, 1, 0, 0, 1.
        QList<int> columns;
    } table[] = {
        {-1, {}, {0, 1, 0, 1, 0, 1}},
        {0, sevenLines, {0, 1, 1, 0, 1, 0}},
        {2, sevenLines, {0, 1, 1, 0, 0, 1}},
        {0, QStringLiteral("short again"), {0, 1, 0, 1, 1, 0}},
        {2, QStringLiteral("short too"), {0, 1, 0, 1, 0, 1}},
    };
    int edit = 0;
    for (const auto& row : table) {
        SCOPED_TRACE(row.edited);
        if (row.edited >= 0) {
            const QUuid id = ids[row.edited];
            std::optional<PromptItem> p = store.context().fetchPrompt(id);
            ASSERT_TRUE(p);
            // The file is written before the row, so a reading set off by the changed row finds
            // the new text.
            ASSERT_TRUE(store.files->saveText(row.text, id));
            // A new number in each title makes sure that the row really changes, since the text
            // itself lies in the file.
            p->title = QStringLiteral("Edited %1").arg(++edit);
            ASSERT_TRUE(store.context().updatePrompt(*p));
            // Waits for the edited text to be in the index, because the new height is estimated
            // from there.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !model.isBusy() && model.textIndex().value(id) == row.text; }, 10000));
        }
        view.refreshNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->builtCount() == ids.size(); }, 10000));
        EXPECT_EQ(madeIds(*grid), ids);
        EXPECT_EQ(madeColumns(*grid), row.columns);
        // Checked against the computed balance as well as the table, so a mistake in either one
        // shows.
        EXPECT_EQ(madeColumns(*grid), expectedColumns(model, ids, PromptCaptureType::text));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Compares the placing on screen with the column numbers: a card of column 1 starts in the
        // right half of the grid.
        for (qsizetype i = 0; i < ids.size(); ++i)
            EXPECT_EQ(grid->cards()[i]->x() >= grid->width() / 2, row.columns[i] == 1) << i;
    }
}

TEST(LibraryContentViewColumns, ScrollingToTheEndOfALongListShowsEveryCardInTheColumnOfTheWholeList)
{
    LibraryStore store;
    QList<QUuid> photos;
    for (int i = 0; i < 2; ++i)
        store.add({QStringLiteral("text %1").arg(i), PromptCaptureType::text, "general", "Notes", {}, "body", false,
                   false, i});
    // Texts of one to seven lines, so the columns are not simply alternate.
    for (int i = 0; i < 70; ++i)
        photos.append(store.add({QStringLiteral("photo %1").arg(i), PromptCaptureType::textWithScreenshot, "general",
                                 "Notes", {}, QStringLiteral("line\n").repeated((i * 3) % 7) + QStringLiteral("end"),
                                 false, false, 100 + i}));
    LibraryWindowModel model(store.dependencies());
    LibraryContentView view(model, *store.defaults);
    view.resize(1050, 720);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // 2 texts and 70 pictures, so 72 texts have to be indexed before the columns are final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isBusy() && model.textIndex().size() == 72; }, 10000));
    view.refreshNow();
    LibraryCollectionContent* c = view.content();
    PromptGridView* grid = c->photoGrid();
    ASSERT_EQ(grid->itemCount(), photos.size());
    const QList<int> columns = expectedColumns(model, photos, PromptCaptureType::textWithScreenshot);
    QList<int> alternating;
    for (qsizetype i = 0; i < photos.size(); ++i)
        alternating.append(int(i % 2));
    // If the balance happened to alternate, a grid that ignores the heights would pass too.
    ASSERT_NE(columns, alternating);
    // What is made before scrolling is the start of the list, in its places.
    EXPECT_LT(grid->builtCount(), photos.size());
    // Cards are made from the front without gaps, so those present match the beginning of the list
    // in order and in column.
    EXPECT_EQ(madeIds(*grid), photos.mid(0, grid->builtCount()));
    EXPECT_EQ(madeColumns(*grid), columns.mid(0, grid->builtCount()));

    QScrollBar* bar = c->sectionedScroller()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The maximum grows as cards are added, so it is looked up on each poll.
            bar->setValue(bar->maximum());
            return grid->builtCount() == photos.size();
        },
        30000));
    EXPECT_EQ(madeIds(*grid), photos);
    // Cards added while scrolling must continue the balance of those before them. A balance
    // started afresh for each batch would differ from that of the whole list.
    EXPECT_EQ(madeColumns(*grid), columns);
    // The end of the list is in view at the end of the scroll range.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    bar->setValue(bar->maximum());
    QWidget* viewport = c->sectionedScroller()->viewport();
    // Starts below any possible position, so the first card replaces it even if it lies above the
    // viewport.
    int lowest = std::numeric_limits<int>::min();
    for (PromptCardView* card : grid->cards())
        lowest = std::max(lowest, card->mapTo(viewport, QPoint(0, card->height())).y());
    // The lowest card's bottom edge has to lie inside the viewport: above zero, so it has not been
    // scrolled past, and within the height, so it is not cut off.
    EXPECT_GT(lowest, 0);
    EXPECT_LE(lowest, viewport->height());
}

TEST_F(LibraryContentViewTest, AfterEachRowChangeTheSectionsListThePromptsOfTheirTypes)
{
    using T = PromptCaptureType;
    // What each section should list: the shown prompts of its type, in order.
    const auto expected = [&](T type) {
        QList<QUuid> ids;
        for (qsizetype i : model->displayed()) {
            if (model->records()[i].captureType == type)
                ids.append(model->records()[i].id);
        }
        return ids;
    };
    const struct {
        const char* change;
        // Makes the change and returns the prompt it concerns, so the wait below knows which one
        // to look for.
        std::function<QUuid()> apply; // the prompt changed
        // Whether that prompt must be in the list afterwards. The changes add up from row to row,
        // and deleted prompts stay gone.
        bool listed;
    } table[] = {
        {"none", [&] { return store.deploy; }, true},
        {"a text deleted",
         [&] {
             EXPECT_TRUE(model->deletePrompts({store.groceries}));
             return store.groceries;
         },
         false},
        {"a text with a picture captured",
         [&] { return store.add({"Captured shot", T::textWithScreenshot, "design", "Browser", {}, "new"}); }, true},
        {"a text captured", [&] { return store.add({"Captured text", T::text, "code", "Terminal", {}, "x"}); }, true},
        {"a text with a picture deleted",
         [&] {
             EXPECT_TRUE(model->deletePrompts({store.dashboard}));
             return store.dashboard;
         },
         false},
    };
    LibraryCollectionContent* c = view->content();
    for (const auto& row : table) {
        SCOPED_TRACE(row.change);
        const QUuid id = row.apply();
        // Waits for the change to arrive as well as for the model to be idle, because the model
        // may not yet have noticed a capture and be idle for that reason.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !model->isBusy() && model->positionOf(id).has_value() == row.listed; }, 10000));
        view->refreshNow();
        ASSERT_EQ(c->page(), LibraryCollectionContent::Page::sectioned);
        for (auto [grid, type] :
             {std::pair{c->textGrid(), T::text}, std::pair{c->photoGrid(), T::textWithScreenshot}}) {
            // Cards come over several turns, and comparing earlier would find a part of the list.
            ASSERT_TRUE(QTest::qWaitFor([&] { return grid->builtCount() == grid->itemCount(); }, 10000));
            EXPECT_EQ(madeIds(*grid), expected(type)) << int(type);
        }
        // The English forms, with the singular needed once one of the two pictures has been
        // deleted again.
        const auto countText = [](qsizetype n) {
            return n == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(n);
        };
        EXPECT_EQ(c->textSectionHeader()->countLabel()->text(), countText(expected(T::text).size()));
        EXPECT_EQ(c->photoSectionHeader()->countLabel()->text(), countText(expected(T::textWithScreenshot).size()));
    }
}
