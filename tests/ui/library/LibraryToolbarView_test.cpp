/*
 * Drives the library toolbar through its shared state and through simulated input, and checks that
 * each side follows the other. Typing, clicking and menu choices must change the state; setting
 * the state directly must change titles, menus, button visibility and positions. Most changes show
 * at once, but a typed key brings up the clear buttons only in a later turn of the event loop, so
 * those checks wait. Widths are checked without the shadow margin that surrounds each floating
 * control.
 */
#include "core/library/LibraryToolbarState.h"
#include "ui/library/LibraryToolbarView.h"
#include "ui/library/SymbolButton.h"
#include "ui/library/ToolbarClearAllButton.h"
#include "ui/library/ToolbarLogoRow.h"
#include "ui/library/ToolbarMenuButton.h"
#include "ui/library/ToolbarSearchField.h"
#include "ui/theme/FloatingControlPainter.h"

#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrum;
using Menu = LibraryToolbarFilters::Menu;

namespace {

class LibraryToolbarViewTest : public testing::Test {
protected:
    // The view has to be shown, because isVisible() is false for every child of a hidden window
    // and the visibility checks would then mean nothing.
    void SetUp() override
    {
        view = std::make_unique<LibraryToolbarView>(state);
        view->resize(1400, 52);
        view->show();
    }

    // Builds the menu anew and reads it without opening it, so the texts and check marks reflect
    // the state at the time of the call. A checked entry gets the suffix " [x]", which lets one
    // list comparison cover both order and selection.
    QStringList entries(ToolbarMenuButton* button)
    {
        std::unique_ptr<QMenu> menu(button->buildMenu(nullptr));
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text() + (a->isChecked() ? " [x]" : "");
        return texts;
    }

    // The index counts the entries in menu order from 0, where the filter menus have their "all"
    // entry. It must be in range, as at() asserts otherwise. The action runs before trigger()
    // returns, so the temporary menu can go right afterwards.
    void choose(ToolbarMenuButton* button, int index)
    {
        std::unique_ptr<QMenu> menu(button->buildMenu(nullptr));
        menu->actions().at(index)->trigger();
    }

    // The result follows the fixed order of this list, not the order on screen, so the expected
    // lists below have to use the same order.
    QList<Menu> visibleMenus() const
    {
        QList<Menu> shown;
        for (Menu m : {Menu::generalCategory, Menu::generalSource, Menu::categorySectionSource,
                       Menu::sourceSectionCategory, Menu::screenshotCategory, Menu::screenshotSource})
            if (view->filterMenu(m)->isVisible())
                shown << m;
        return shown;
    }

    // The state is declared first because the view is built from it; the view is then destroyed
    // before the state.
    LibraryToolbarState state;
    std::unique_ptr<LibraryToolbarView> view;
};

TEST_F(LibraryToolbarViewTest, InitiallyOnlyTheSearchFieldAndTheSortMenu)
{
    EXPECT_TRUE(view->searchField()->isVisible());
    EXPECT_TRUE(view->sortMenu()->isVisible());
    EXPECT_TRUE(visibleMenus().isEmpty());
    EXPECT_FALSE(view->clearAllButton()->isVisible());
    EXPECT_EQ(view->sortMenu()->title(), "Newest");
    EXPECT_EQ(view->sortMenu()->controlWidth(), 155);
    EXPECT_TRUE(view->sortMenu()->toolTip().contains("Sort"));
    EXPECT_EQ(view->searchField()->lineEdit()->placeholderText(), "Search prompts");
    EXPECT_EQ(view->height(), 52);
}

TEST_F(LibraryToolbarViewTest, TypingShowsTheClearButtonsAndClearingHidesThem)
{
    // The state has the text as soon as the key is handled; only the buttons come later.
    QTest::keyClicks(view->searchField()->lineEdit(), "a");
    EXPECT_EQ(state.searchText(), "a");
    // Shown behind the paint the keystroke asked for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->clearAllButton()->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->searchField()->clearButton()->isVisible(); }));
    QTest::mouseClick(view->searchField()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(state.searchText(), "");
    EXPECT_EQ(view->searchField()->lineEdit()->text(), "");
    // Hiding needs no wait, unlike showing after a keystroke.
    EXPECT_FALSE(view->searchField()->clearButton()->isVisible());
    EXPECT_FALSE(view->clearAllButton()->isVisible());

    // Spaces are a search too.
    QTest::keyClicks(view->searchField()->lineEdit(), "   ");
    // The text is kept untrimmed, so three spaces count as an active search and can be cleared.
    EXPECT_EQ(state.searchText(), "   ");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->clearAllButton()->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->searchField()->clearButton()->isVisible(); }));
}

TEST_F(LibraryToolbarViewTest, ATypedKeyShowsTheClearButtonsOnlyAfterThePaintItAskedFor)
{
    // The keystroke's own paint (its list, in the window) comes first: the
    // buttons join it in the next one.
    bool shownInTheKeysTurn = true;
    // The flag starts as true so that the test fails if the signal never comes. The view is the
    // context object, so the connection ends with it.
    QObject::connect(&state, &LibraryToolbarState::searchTextChanged, view.get(), [&] {
        shownInTheKeysTurn = view->clearAllButton()->isVisible() || view->searchField()->clearButton()->isVisible();
    });
    QTest::keyClicks(view->searchField()->lineEdit(), "g");
    EXPECT_FALSE(shownInTheKeysTurn);
    // Checked again after the keystroke has been handled but before the test runs the event loop;
    // the buttons may appear only during the waits below.
    EXPECT_FALSE(view->clearAllButton()->isVisible());
    EXPECT_FALSE(view->searchField()->clearButton()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->clearAllButton()->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->searchField()->clearButton()->isVisible(); }));
    // A change from elsewhere (a filter cleared, a search set) shows at once.
    state.setSearchText(QString());
    EXPECT_FALSE(view->clearAllButton()->isVisible());
    EXPECT_FALSE(view->searchField()->clearButton()->isVisible());
}

TEST_F(LibraryToolbarViewTest, TheSearchFieldFollowsTheState)
{
    state.setSearchText("from elsewhere");
    EXPECT_EQ(view->searchField()->lineEdit()->text(), "from elsewhere");
    EXPECT_TRUE(view->searchField()->clearButton()->isVisible());
}

TEST_F(LibraryToolbarViewTest, SortMenuListsTheFourOrdersAndClearAllResetsIt)
{
    EXPECT_EQ(entries(view->sortMenu()), QStringList({"Newest [x]", "Oldest", "Rating", "Most used"}));
    // Index 1 is "Oldest". A sort other than the default counts as something to clear, even with
    // no search and no filter set.
    choose(view->sortMenu(), 1);
    EXPECT_EQ(state.sort(), PromptSort::oldest);
    EXPECT_EQ(view->sortMenu()->title(), "Oldest");
    EXPECT_TRUE(view->clearAllButton()->isVisible());
    QTest::mouseClick(view->clearAllButton(), Qt::LeftButton);
    EXPECT_EQ(state.sort(), PromptSort::newest);
    EXPECT_FALSE(view->clearAllButton()->isVisible());
}

TEST_F(LibraryToolbarViewTest, GeneralMenusShowCategoryDisplayNamesAndSourcesAsStored)
{
    // The general menus stay hidden until filters are supported.
    state.setSupportsFilters(true);
    state.setCategories({"code", "image_video"});
    state.setSources({"code", "R&D Tool"});
    EXPECT_EQ(visibleMenus(), (QList<Menu>{Menu::generalCategory, Menu::generalSource}));
    ToolbarMenuButton* categories = view->filterMenu(Menu::generalCategory);
    ToolbarMenuButton* sources = view->filterMenu(Menu::generalSource);
    EXPECT_EQ(categories->controlWidth(), 170);
    EXPECT_EQ(sources->controlWidth(), 150);
    // The shadow margin lies on both sides, so the widget is wider than the control it draws by
    // twice the margin.
    const int shadow = 2 * FloatingControlPainter::kShadowMargin;
    EXPECT_EQ(categories->width(), 170 + shadow);
    EXPECT_EQ(sources->width(), 150 + shadow);
    // "&" in a name is shown, not taken for a mnemonic.
    EXPECT_EQ(entries(categories), QStringList({"All Categories [x]", "Code", "Image && Video"}));
    EXPECT_EQ(entries(sources), QStringList({"All Sources [x]", "code", "R&&D Tool"}));

    // Index 2 is the third entry, "Image & Video", and the state gets its key, not its display
    // name.
    choose(categories, 2);
    EXPECT_EQ(state.selectedCategory(), "image_video");
    // The same name takes three forms: plain in the title, "&amp;" in the tooltip, where it is
    // escaped as rich text, and "&&" in the menu entry.
    EXPECT_EQ(categories->title(), "Image & Video");
    EXPECT_TRUE(categories->toolTip().contains("Image &amp; Video"));
    EXPECT_EQ(entries(categories), QStringList({"All Categories", "Code", "Image && Video [x]"}));
    // The "all" entry clears the choice to nullopt rather than storing a key of its own.
    choose(categories, 0);
    EXPECT_EQ(state.selectedCategory(), std::nullopt);
}

TEST_F(LibraryToolbarViewTest, AChosenKeyThatIsNotOfferedStillShowsItsName)
{
    state.setSupportsFilters(true);
    state.setSelectedCategory(QStringLiteral("code"));
    ToolbarMenuButton* categories = view->filterMenu(Menu::generalCategory);
    // The title comes from the chosen key itself, since no category list has been set.
    EXPECT_EQ(categories->title(), "Code");
    // Empty list: only the all entry, unchecked while something is chosen.
    EXPECT_EQ(entries(categories), QStringList({"All Categories"}));
}

TEST_F(LibraryToolbarViewTest, SectionMenusFollowTheSection)
{
    state.setToolbarSection(LibraryToolbarSection::category);
    EXPECT_EQ(visibleMenus(), QList<Menu>{Menu::categorySectionSource});
    state.setToolbarSection(LibraryToolbarSection::source);
    EXPECT_EQ(visibleMenus(), QList<Menu>{Menu::sourceSectionCategory});
    state.setToolbarSection(LibraryToolbarSection::screenshot);
    EXPECT_EQ(visibleMenus(), (QList<Menu>{Menu::screenshotCategory, Menu::screenshotSource}));
    // A menu that goes away keeps its choice in the state.
    state.setScreenshotSourceFilter(QStringLiteral("Firefox"));
    // The prompts section shows no filter menu, yet the screenshot filter stays set. The clear-all
    // button therefore has to remain, as the only visible sign of it.
    state.setToolbarSection(LibraryToolbarSection::prompts);
    EXPECT_TRUE(visibleMenus().isEmpty());
    EXPECT_EQ(state.screenshotSourceFilter(), "Firefox");
    EXPECT_TRUE(view->clearAllButton()->isVisible());
}

TEST_F(LibraryToolbarViewTest, CollapsingTheSidebarHidesTheLogoAndMovesTheControls)
{
    // Lets pending layout work finish, so the geometry read below is final.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->logoRow()->isVisible());
    EXPECT_TRUE(view->logoRow()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(view->controlsLeading(), 256);
    // The field's geometry starts at its shadow, so the margin is added to get the edge the user
    // sees.
    EXPECT_EQ(view->searchField()->geometry().left() + FloatingControlPainter::kShadowMargin, 256);
    state.setSidebarCollapsed(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->logoRow()->isVisible());
    EXPECT_EQ(view->controlsLeading(), 16);
    // Forces the layout to apply the new leading margin now, not at the next layout event.
    view->layout()->activate();
    EXPECT_EQ(view->searchField()->geometry().left() + FloatingControlPainter::kShadowMargin, 16);
}

// Every built-in title (the "all" entries, each sort, each category's name)
// shows whole in every interface language; only a user's own long name is
// cut, and then the control grows no more than half as wide again.
TEST_F(LibraryToolbarViewTest, BuiltInTitlesFitInEveryLanguage)
{
    state.setSupportsFilters(true);
    QStringList categories;
    for (const char* key : {"girls", "code", "design", "writing", "marketing", "image_video", "education",
                            "business", "web", "travel", "food", "health", "general"})
        categories << QString::fromLatin1(key);
    state.setCategories(categories);
    ToolbarMenuButton* category = view->filterMenu(Menu::generalCategory);
    for (AppLanguage language : allAppLanguages()) {
        state.setLanguage(language);
        // The first choice clears the category; the others each pick one. The key is captured by
        // value because the loop variable is gone by the time the function runs.
        std::vector<std::function<void()>> choices{[&] { state.setSelectedCategory(std::nullopt); }};
        for (const QString& key : categories)
            choices.push_back([&, key] { state.setSelectedCategory(key); });
        // This local name hides the fixture's choose(): here the state is set directly, without
        // going through a menu.
        for (const auto& choose : choices) {
            choose();
            // No source is chosen in this loop, so the source menu is measured with its "all"
            // title in each language.
            for (ToolbarMenuButton* button : {category, view->filterMenu(Menu::generalSource)})
                EXPECT_GE(button->controlWidth(), ToolbarMenuButton::neededWidth(button->title()))
                    << rawValue(language).toStdString() << ": " << button->title().toStdString();
        }
        for (PromptSort sort : allPromptSorts()) {
            state.setSort(sort);
            EXPECT_GE(view->sortMenu()->controlWidth(), ToolbarMenuButton::neededWidth(view->sortMenu()->title()))
                << rawValue(language).toStdString() << ": " << view->sortMenu()->title().toStdString();
        }
    }
    // A name of 300 characters needs far more than the limit, so the width must stop at 150 * 3 /
    // 2 = 225.
    state.setSources({QString(300, QChar(u'x'))});
    state.setSelectedSource(QString(300, QChar(u'x')));
    EXPECT_EQ(view->filterMenu(Menu::generalSource)->controlWidth(), 150 * 3 / 2);
}

TEST_F(LibraryToolbarViewTest, TextsFollowTheLanguage)
{
    state.setLanguage(AppLanguage::de);
    EXPECT_EQ(view->sortMenu()->title(), "Neueste zuerst");
    EXPECT_EQ(view->searchField()->lineEdit()->placeholderText(), "Prompts durchsuchen");
    // The product name is read without a language and stays the same under German.
    EXPECT_EQ(ToolbarLogoRow::productName(), "KESTRUM PRO");
}

} // namespace
