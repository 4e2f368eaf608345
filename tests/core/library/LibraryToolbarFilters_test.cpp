/*
 * These tests cover the rules that turn a LibraryToolbarState into filter menus: which menus are
 * visible, how each looks, which properties it reads and writes, and what its title says.
 * LibraryToolbarFilters is called through static functions and takes the state as an argument, so
 * each test builds a fresh state, sets some properties and asks. The clear-all part checks first
 * which properties count as an active filter, then that clearing resets those and emits no other
 * change signal.
 */
#include "core/library/LibraryToolbarFilters.h"
#include "core/library/LibraryToolbarState.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kestrum;
using Menu = LibraryToolbarFilters::Menu;

namespace {

struct VisibilityCase {
    bool supportsFilters;
    LibraryToolbarSection section;
    // Compared as a list, so the order of the menus counts as well as their presence.
    QList<Menu> expected;
};

class MenuVisibility : public testing::TestWithParam<VisibilityCase> {};

TEST_P(MenuVisibility, FollowsTheFlagAndTheSectionIndependently)
{
    const VisibilityCase c = GetParam();
    LibraryToolbarState state;
    // Both inputs are set directly, without a selection to derive them from, so combinations can
    // be tried that no selection would give.
    state.setSupportsFilters(c.supportsFilters);
    state.setToolbarSection(c.section);
    EXPECT_EQ(LibraryToolbarFilters::visibleMenus(state), c.expected);
}

// The flag contributes the two general menus and the section contributes its own, and the results
// are joined. In the last row both apply: two general menus, then the one of the source section,
// three in all.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuVisibility,
    testing::Values(VisibilityCase{false, LibraryToolbarSection::prompts, {}},
                    VisibilityCase{true, LibraryToolbarSection::prompts, {Menu::generalCategory, Menu::generalSource}},
                    VisibilityCase{false, LibraryToolbarSection::category, {Menu::categorySectionSource}},
                    VisibilityCase{false, LibraryToolbarSection::source, {Menu::sourceSectionCategory}},
                    VisibilityCase{false, LibraryToolbarSection::screenshot,
                                   {Menu::screenshotCategory, Menu::screenshotSource}},
                    // The content side keeps these exclusive; the toolbar tests each on its own.
                    VisibilityCase{true, LibraryToolbarSection::source,
                                   {Menu::generalCategory, Menu::generalSource, Menu::sourceSectionCategory}}));

TEST(LibraryToolbarFiltersTest, MenuSpecsFollowTheTable)
{
    // The look depends on what a menu lists, not on where it stands: the three category menus
    // share one symbol, width and title key, and the three source menus share another set.
    const struct {
        Menu menu;
        const char* symbol;
        int width;
        const char* allKey;
        bool categories;
    } rows[] = {
        {Menu::generalCategory, "square.grid.3x3", 170, "allCategories", true},
        {Menu::generalSource, "square.stack.3d.up", 150, "allSources", false},
        {Menu::categorySectionSource, "square.stack.3d.up", 150, "allSources", false},
        {Menu::sourceSectionCategory, "square.grid.3x3", 170, "allCategories", true},
        {Menu::screenshotCategory, "square.grid.3x3", 170, "allCategories", true},
        {Menu::screenshotSource, "square.stack.3d.up", 150, "allSources", false},
    };
    for (const auto& row : rows) {
        const auto spec = LibraryToolbarFilters::spec(row.menu);
        EXPECT_EQ(spec.symbol, row.symbol);
        EXPECT_EQ(spec.width, row.width);
        EXPECT_EQ(spec.allTitleKey, row.allKey);
        EXPECT_EQ(spec.showsCategories, row.categories);
    }
}

TEST(LibraryToolbarFiltersTest, EachMenuReadsAndWritesItsOwnProperties)
{
    // Each of the six lists gets a different value, so a menu wired to a neighbour's list or
    // filter returns the wrong text instead of passing by chance.
    LibraryToolbarState state;
    state.setCategories({"c1"});
    state.setSources({"s1"});
    state.setCategorySectionSources({"s2"});
    state.setSourceSectionCategories({"c2"});
    state.setScreenshotCategories({"c3"});
    state.setScreenshotSources({"s3"});
    const QList<QPair<Menu, QString>> expected{{Menu::generalCategory, "c1"},     {Menu::generalSource, "s1"},
                                               {Menu::categorySectionSource, "s2"}, {Menu::sourceSectionCategory, "c2"},
                                               {Menu::screenshotCategory, "c3"},  {Menu::screenshotSource, "s3"}};
    for (const auto& [menu, value] : expected) {
        EXPECT_EQ(LibraryToolbarFilters::values(state, menu), QStringList{value});
        LibraryToolbarFilters::setSelection(state, menu, value);
        EXPECT_EQ(LibraryToolbarFilters::selection(state, menu), value);
    }
    // Read again through the state's own getters after the loop. This catches a menu whose read
    // and write agree with each other but use the wrong property, and a later write that overwrote
    // an earlier one.
    EXPECT_EQ(state.selectedCategory(), "c1");
    EXPECT_EQ(state.selectedSource(), "s1");
    EXPECT_EQ(state.categorySourceFilter(), "s2");
    EXPECT_EQ(state.sourceCategoryFilter(), "c2");
    EXPECT_EQ(state.screenshotCategoryFilter(), "c3");
    EXPECT_EQ(state.screenshotSourceFilter(), "s3");
}

TEST(LibraryToolbarFiltersTest, TitlesShowCategoryDisplayNamesAndSourcesAsStored)
{
    LibraryToolbarState state;
    // With nothing chosen the title is the translated text for the menu's "all" key.
    EXPECT_EQ(LibraryToolbarFilters::title(state, Menu::generalCategory), "All Categories");
    EXPECT_EQ(LibraryToolbarFilters::title(state, Menu::screenshotSource), "All Sources");
    // The stored key "image_video" is turned into its display name even though the list of
    // categories is still empty.
    state.setSelectedCategory(QStringLiteral("image_video"));
    EXPECT_EQ(LibraryToolbarFilters::title(state, Menu::generalCategory), "Image & Video");
    // A chosen key that is not offered still shows its display name.
    state.setCategories({"code"});
    EXPECT_EQ(LibraryToolbarFilters::title(state, Menu::generalCategory), "Image & Video");
    // "code" is also a category key, but a source name is shown exactly as stored.
    state.setSelectedSource(QStringLiteral("code"));
    EXPECT_EQ(LibraryToolbarFilters::title(state, Menu::generalSource), "code");
    // This menu has no selection, so its title is the "all" text in the state's current language.
    state.setLanguage(AppLanguage::de);
    EXPECT_EQ(LibraryToolbarFilters::title(state, Menu::sourceSectionCategory), "Alle Kategorien");
}

// One way to make the clear-all condition true, by property.
struct ActiveCase {
    const char* name;
    // Receives a state with default values and changes what the row is about.
    std::function<void(LibraryToolbarState&)> set;
    bool active;
};

class ClearAllCondition : public testing::TestWithParam<ActiveCase> {};

TEST_P(ClearAllCondition, HoldsForSearchFiltersAndOrder)
{
    LibraryToolbarState state;
    // A default state must not count as filtered; otherwise the rows expecting true would prove
    // nothing.
    EXPECT_FALSE(LibraryToolbarFilters::hasActiveFilters(state));
    GetParam().set(state);
    EXPECT_EQ(LibraryToolbarFilters::hasActiveFilters(state), GetParam().active);
}

// Presence counts, not content: three spaces are a search, and a category holding an empty string
// is a filter because the optional has a value. Any of the sort orders tried here other than the
// default counts too. Offered lists, the section and the collapsed sidebar describe the view and
// do not.
INSTANTIATE_TEST_SUITE_P(
    Table, ClearAllCondition,
    testing::Values(
        ActiveCase{"search", [](auto& s) { s.setSearchText("a"); }, true},
        ActiveCase{"spacesOnly", [](auto& s) { s.setSearchText("   "); }, true},
        ActiveCase{"category", [](auto& s) { s.setSelectedCategory(QString("code")); }, true},
        ActiveCase{"emptyCategoryText", [](auto& s) { s.setSelectedCategory(QString()); }, true},
        ActiveCase{"source", [](auto& s) { s.setSelectedSource(QString("x")); }, true},
        ActiveCase{"oldest", [](auto& s) { s.setSort(PromptSort::oldest); }, true},
        ActiveCase{"mostUsed", [](auto& s) { s.setSort(PromptSort::mostUsed); }, true},
        ActiveCase{"categorySource", [](auto& s) { s.setCategorySourceFilter(QString("x")); }, true},
        ActiveCase{"sourceCategory", [](auto& s) { s.setSourceCategoryFilter(QString("x")); }, true},
        ActiveCase{"screenshotCategory", [](auto& s) { s.setScreenshotCategoryFilter(QString("x")); }, true},
        ActiveCase{"screenshotSource", [](auto& s) { s.setScreenshotSourceFilter(QString("x")); }, true},
        ActiveCase{"listsDoNotCount", [](auto& s) { s.setCategories({"a"}); s.setSupportsFilters(true); }, false},
        ActiveCase{"sectionDoesNotCount", [](auto& s) { s.setToolbarSection(LibraryToolbarSection::screenshot); }, false},
        ActiveCase{"collapsedDoesNotCount", [](auto& s) { s.setSidebarCollapsed(true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryToolbarFiltersTest, ClearAllWritesOnlyWhatChangesAndLeavesListsAlone)
{
    // The state is filled before the spies exist, so they record only what clearAll() does. Search
    // text, sort and one screenshot filter are what it has to reset; the list, the flag, the
    // section and the language must survive.
    LibraryToolbarState state;
    state.setCategories({"code"});
    state.setSupportsFilters(true);
    state.setToolbarSection(LibraryToolbarSection::screenshot);
    state.setLanguage(AppLanguage::fr);
    state.setSearchText("x");
    state.setSort(PromptSort::rating);
    state.setScreenshotSourceFilter(QString("Firefox"));

    const QMetaObject* meta = state.metaObject();
    // Held by pointer because a QSignalSpy is a QObject and cannot be copied or moved when the
    // vector grows.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList names;
    // Starting at propertyOffset() skips the properties inherited from QObject, such as
    // objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        names << QString::fromLatin1(meta->property(i).name());
        // Pushed in step with names, so the same index finds a spy and its property below.
        spies.push_back(std::make_unique<QSignalSpy>(&state, meta->property(i).notifySignal()));
    }
    LibraryToolbarFilters::clearAll(state);
    QStringList fired;
    for (size_t i = 0; i < spies.size(); ++i) {
        if (!spies[i]->isEmpty())
            fired << names[qsizetype(i)];
    }
    // Listed in the order the properties are declared, not in the order the signals fired. The
    // five filters that were already absent are written without a signal or not at all, so they do
    // not appear.
    EXPECT_EQ(fired, QStringList({"searchText", "sort", "screenshotSourceFilter"}));
    EXPECT_FALSE(LibraryToolbarFilters::hasActiveFilters(state));
    EXPECT_EQ(state.categories(), QStringList{"code"});
    EXPECT_TRUE(state.supportsFilters());
    EXPECT_EQ(state.toolbarSection(), LibraryToolbarSection::screenshot);
    // The language was set to a value other than the default, so a reset to English would be seen
    // here.
    EXPECT_EQ(state.language(), AppLanguage::fr);
}

} // namespace
