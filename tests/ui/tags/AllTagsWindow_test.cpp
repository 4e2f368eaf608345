/*
 * Tests the tags window as the shell opens it: searching, filtering, paging, deleting, and handing
 * a chosen tag on to the library. A test adds its prompts first, opens the window through
 * ShellWindowActions, works the widgets with keys, clicks and menu actions, and then compares
 * badges, labels and model state. Reading the list, applying typed text and closing windows finish
 * in later turns of the event loop, so those steps are followed by a wait, while a menu choice is
 * checked straight away. The shell's window uses the shared UserDefaults, which the fixture clears
 * after each test.
 */
#include "core/l10n/TagColorManager.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "ui/tags/AllTagsFilterRow.h"
#include "ui/tags/AllTagsView.h"
#include "ui/tags/FilterChipButton.h"
#include "ui/tags/TagBadge.h"
#include "ui/tags/TagPaginationBar.h"
#include "ui/tags/PageButton.h"
#include "ui/windows/AllTagsWindow.h"
#include "ui/windows/ShellWindowActions.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Holds the store and the shell actions that make the window. The window belongs to the actions,
// so tests keep only plain or guarded pointers to it.
class AllTagsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        store = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
        ASSERT_TRUE(store) << error.toStdString();
        actions = std::make_unique<ShellWindowActions>(nullptr);
        actions->setModelContext(&store->mainContext());
    }

    void TearDown() override
    {
        // The actions were given a pointer to the store's main context, so they go while the store
        // still exists.
        actions.reset();
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        // Tag colours and the language are kept in settings shared by the whole process; a value
        // left behind would reach the next test.
        UserDefaults::shared().remove(TagColorManager::defaultsKey());
    }

    // Adds one prompt that carries all the given tags. A name used in two calls gets two tag
    // entities with different ids, yet the window shows it as one badge, so the list is gathered
    // by name.
    void addPrompt(const QStringList& tags, const QString& source = "Mail", const QString& type = "text")
    {
        PromptItem p;
        p.id = QUuid::createUuid();
        p.title = "p";
        p.category = "code";
        p.sourceApp = source;
        p.captureTypeRaw = type;
        p.createdAt = QDateTime::currentDateTimeUtc();
        for (const QString& t : tags)
            p.tagsRelation.append(TagEntity(QUuid::createUuid(), t, {{"en", t}}, p.createdAt, QString()));
        // The plain storage field holds one tag per line, in the same order as the relation.
        p.tagsStorage = tags.join(u'\n');
        ASSERT_TRUE(store->mainContext().insertPrompt(p));
    }

    // Opens the tags window and waits for its first page.
    AllTagsView* openView()
    {
        actions->openTags();
        AllTagsWindow* window = actions->allTagsWindow();
        EXPECT_TRUE(window && window->view());
        // The function returns a value, so it cannot use ASSERT. It records the failure and
        // returns null, and each caller has to check the view before using it.
        if (!window || !window->view())
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        AllTagsView* view = window->view();
        // The filters' choices come with the library's rows.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return view->gridState() != AllTagsView::GridState::loading && actions->libraryRows()->hasRows();
        }));
        return view;
    }

    // Every badge of the page shown and placed in reading order, none over
    // another, as one laying out of the whole page leaves them.
    static void expectLaidOut(const AllTagsView& view)
    {
        const QList<TagBadge*> badges = view.badges();
        // all_of and the loop below would both pass on an empty page, so that case is ruled out
        // first.
        ASSERT_FALSE(badges.isEmpty());
        // Badges added to a shown page show in a later turn.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(badges.cbegin(), badges.cend(), [](const TagBadge* b) { return b->isVisible(); });
        }));
        // Each badge is compared with the one before it, which is enough to check the order along
        // a row and from one row to the next.
        for (qsizetype i = 0; i < badges.size(); ++i) {
            const QRect at = badges[i]->geometry();
            EXPECT_TRUE(badges[i]->isVisible()) << i;
            EXPECT_FALSE(at.isEmpty()) << i;
            if (i == 0)
                continue;
            const QRect before = badges[i - 1]->geometry();
            EXPECT_FALSE(at.intersects(before)) << i;
            // Either a lower row, or the same row further right. QRect::right() is left + width -
            // 1, so a badge at 0 with width 50 ends at 49 and a neighbour starting at 50 still
            // passes.
            EXPECT_TRUE(at.top() > before.top() || (at.top() == before.top() && at.left() > before.right())) << i;
        }
    }

    // Keeps the order of the badges, so comparisons also check the sorting.
    static QStringList shown(const AllTagsView& view)
    {
        QStringList out;
        for (TagBadge* b : view.badges())
            out.append(b->entry().display);
        return out;
    }

    // Builds the chip's menu without showing it and triggers the first entry with the given text.
    // The menu is deleted on return, and a missing entry is recorded as a failure without stopping
    // the test.
    static void choose(FilterChipButton* menuButton, const QString& text)
    {
        std::unique_ptr<QMenu> menu(menuButton->buildMenu(nullptr));
        for (QAction* a : menu->actions()) {
            if (a->text() == text) {
                a->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu entry " << text.toStdString();
    }

    static void clickButton(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text) {
                b->click();
                // Leaves at once, because the click may close the box and its buttons should not
                // be visited after that.
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // Members are destroyed in reverse order, so the directory outlasts the store whose file it
    // holds.
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> store;
    std::unique_ptr<ShellWindowActions> actions;
};

} // namespace

TEST_F(AllTagsWindowTest, SearchFilterAndChooseHandsTheTagToTheLibrary)
{
    // "swift" is on two prompts and each other tag on one, which puts it first in the expected
    // list.
    addPrompt({"swift", "kotlin"}, "Xcode");
    addPrompt({"swift", "rust"}, "Mail");
    addPrompt({"swiftui"}, "Mail", "screenshot");
    QSignalSpy chosen(actions.get(), &ShellWindowActions::allTagsDidSelectTag);

    AllTagsView* view = openView();
    ASSERT_TRUE(view);
    EXPECT_EQ(shown(*view), (QStringList{"swift", "kotlin", "rust", "swiftui"}));
    EXPECT_EQ(view->countLabel()->text(), "4 Tags");

    // Typed in capitals against tags in small letters, so the match must ignore case.
    QTest::keyClicks(view->searchField(), "SWI");
    EXPECT_TRUE(view->searchClearButton()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(*view) == QStringList{"swift", "swiftui"}; }));
    EXPECT_EQ(view->countLabel()->text(), "2 tags found");

    // The only prompt with "swiftui" is a screenshot, so the Text filter removes that tag.
    choose(view->filterRow()->promptTypeMenu(), "Text");
    EXPECT_EQ(shown(*view), QStringList{"swift"});
    EXPECT_EQ(view->filterRow()->promptTypeMenu()->chipText(), "Text");
    EXPECT_TRUE(view->filterRow()->clearAllButton()->isVisible());
    choose(view->filterRow()->sourceMenu(), "Xcode");
    EXPECT_EQ(view->filterRow()->sourceMenu()->chipText(), "Xcode");
    EXPECT_EQ(shown(*view), QStringList{"swift"});
    // The count follows the filters: of the two prompts with "swift" only the one from Xcode is
    // left.
    EXPECT_EQ(view->badge("swift")->entry().count, 1);

    // A guarded pointer, because choosing a tag closes and deletes the window; it turns null when
    // that has happened.
    QPointer<AllTagsWindow> window = actions->allTagsWindow();
    TagBadge* badge = view->badge("swift");
    QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
    // Exactly one signal for one click, carrying the tag's name as its first argument.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "swift");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    EXPECT_EQ(actions->allTagsWindow(), nullptr);

    // Opening again starts afresh.
    AllTagsView* fresh = openView();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->searchField()->text().isEmpty());
    // All four tags are back, so neither the search nor the filters outlived the closed window.
    EXPECT_EQ(fresh->model().allEntries().size(), 4);
    EXPECT_FALSE(fresh->filterRow()->clearAllButton()->isVisible());
}

TEST_F(AllTagsWindowTest, ClearAllKeepsTheSearch)
{
    addPrompt({"alpha", "beta"});
    AllTagsView* view = openView();
    ASSERT_TRUE(view);
    QTest::keyClicks(view->searchField(), "a");
    // A sort order other than the default counts as a filter and is enough to bring up the clear
    // button.
    choose(view->filterRow()->sortMenu(), "Oldest");
    EXPECT_EQ(view->filterRow()->sortMenu()->symbol(), "calendar");
    ASSERT_TRUE(view->filterRow()->clearAllButton()->isVisible());
    QTest::mouseClick(static_cast<QAbstractButton*>(view->filterRow()->clearAllButton()), Qt::LeftButton);
    EXPECT_FALSE(view->filterRow()->clearAllButton()->isVisible());
    // The symbol goes back from "calendar" to "flame", which shows that the order was reset and
    // the button not merely hidden.
    EXPECT_EQ(view->filterRow()->sortMenu()->symbol(), "flame");
    EXPECT_EQ(view->searchField()->text(), "a");
}

TEST_F(AllTagsWindowTest, ShowsTheSpinnerWhileTheListIsRead)
{
    addPrompt({"alpha", "beta"});
    // openView() is not used here because it waits until loading is over, and this test has to
    // look at the window before that.
    actions->openTags();
    QPointer<AllTagsWindow> window = actions->allTagsWindow();
    ASSERT_TRUE(window && window->view());
    AllTagsView* view = window->view();
    // The first semaphore reports that the loader has started, the second holds it until the test
    // lets it go. This works only because the loader runs on another thread; on this one the
    // acquire would stop the event loop.
    QSemaphore reading;
    QSemaphore release;
    view->model().setLoader([&](const TagListRequest& request) {
        reading.release();
        release.acquire();
        return TagListLoader::load(request);
    });
    // Once the permit is there, the loader has been entered and is blocked, so the loading state
    // below cannot slip past.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reading.available() == 1; }));
    EXPECT_EQ(view->gridState(), AllTagsView::GridState::loading);
    EXPECT_TRUE(view->badges().isEmpty());
    // Typing meanwhile is applied to what the read brings.
    QTest::keyClicks(view->searchField(), "alp");

    // One permit lets the single waiting read finish.
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->gridState() != AllTagsView::GridState::loading; }));
    EXPECT_EQ(view->gridState(), AllTagsView::GridState::grid);
    // "alp" was typed before any tag was known, yet it is applied to the result and leaves out
    // "beta".
    EXPECT_EQ(shown(*view), QStringList{"alpha"});
    EXPECT_EQ(view->countLabel()->text(), "1 tags found");
}

TEST_F(AllTagsWindowTest, EmptyLibraryShowsNoTagsFound)
{
    AllTagsView* view = openView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->gridState(), AllTagsView::GridState::empty);
    // Without a search or filter the label says "Tags" and not "tags found", even for an empty
    // list.
    EXPECT_EQ(view->countLabel()->text(), "0 Tags");
    EXPECT_FALSE(view->paginationBar()->isVisible());
}

TEST_F(AllTagsWindowTest, PagesOfAHundredBadges)
{
    QStringList tags;
    // With 100 badges to a page, 801 tags make eight full pages and a ninth with one badge. The
    // zero-padded numbers make text order and number order the same, so the last tag is t0800.
    for (int i = 0; i < 801; ++i)
        tags.append(QString::asprintf("t%04d", i));
    addPrompt(tags);
    AllTagsView* view = openView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->badges().size(), 100);
    expectLaidOut(*view);
    TagPaginationBar* bar = view->paginationBar();
    ASSERT_TRUE(bar->isVisible());
    // On the first page the bar shows the first four pages, a gap and the last one.
    EXPECT_EQ(bar->labels(), (QStringList{"1", "2", "3", "4", "...", "9"}));
    EXPECT_FALSE(bar->previousButton()->isEnabled());
    EXPECT_TRUE(bar->pageButton(0)->isCurrent());

    // pageButton takes the zero-based page and not a position in the bar: 8 is the page labelled
    // "9", although only six labels are shown.
    QTest::mouseClick(bar->pageButton(8), Qt::LeftButton);
    EXPECT_EQ(view->badges().size(), 1);
    EXPECT_EQ(shown(*view), QStringList{"t0800"});
    // On the last page the pattern is mirrored: the first page, a gap and the final four.
    EXPECT_EQ(bar->labels(), (QStringList{"1", "...", "6", "7", "8", "9"}));
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    QTest::mouseClick(bar->previousButton(), Qt::LeftButton);
    // Pages count from zero in the model, so 7 is the eighth page, the last full one.
    EXPECT_EQ(view->model().currentPage(), 7);
    EXPECT_EQ(view->badges().size(), 100);
    expectLaidOut(*view);

    // A filter goes back to the first page.
    choose(view->filterRow()->sortMenu(), "Least popular");
    EXPECT_EQ(view->model().currentPage(), 0);
    // The chosen order removes no tag, but as an active filter it changes the wording to "tags
    // found".
    EXPECT_EQ(view->countLabel()->text(), "801 tags found");
}

TEST_F(AllTagsWindowTest, DeleteAsksFirst)
{
    addPrompt({"keep", "drop"});
    AllTagsView* view = openView();
    ASSERT_TRUE(view);
    // The signal is emitted directly, so the test covers the view's answer to a delete request and
    // not the badge's own controls.
    emit view->badge("drop")->deleteRequested();
    QPointer<QMessageBox> box = view->deleteConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->informativeText(), QString::fromUtf8("Delete «drop» from all prompts?"));
    // Cancel changes nothing.
    clickButton(box, "Cancel");
    // The box is deleted after the click, and the guarded pointer shows when. Only then is the
    // second request made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }));
    EXPECT_EQ(shown(*view).size(), 2);

    emit view->badge("drop")->deleteRequested();
    // The second request makes a new box, so the guarded pointer is set again.
    box = view->deleteConfirmation();
    ASSERT_TRUE(box);
    clickButton(box, "Delete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(*view) == QStringList{"keep"}; }));
}

TEST_F(AllTagsWindowTest, TheDeleteConfirmationShowsTheNameAsPlainText)
{
    // A tag name is free text and may look like markup. A label that detects its format by itself
    // would show this one as bold text with a link.
    const QString name = QStringLiteral("<b>x</b><a href=\"https://example.org\">y</a>");
    addPrompt({name});
    AllTagsView* view = openView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->badge(name));
    emit view->badge(name)->deleteRequested();
    QPointer<QMessageBox> box = view->deleteConfirmation();
    ASSERT_TRUE(box);
    const QString message = QString::fromUtf8("Delete «%1» from all prompts?").arg(name);
    EXPECT_EQ(box->informativeText(), message);
    int shown = 0;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        // The box has other labels, such as its title text, and only the one showing the message
        // matters here.
        if (label->text() != message)
            continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    // Without this count the loop would also pass if no label held the message at all.
    EXPECT_EQ(shown, 1);
    clickButton(box, "Cancel");
}
