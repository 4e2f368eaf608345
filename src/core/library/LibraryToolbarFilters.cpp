/*
 * Maps each toolbar menu to its look, its offered values and the stored choice behind it, so
 * callers can treat the menus alike. Nothing is kept here: the LibraryToolbarState passed in is
 * read through its getters and changed through its setters, which send the signals. displayValue()
 * and title() rely on spec() for whether a value needs translating and which text stands for no
 * filter. The switches must stay in step, since a menu left out of one would silently take its
 * fallback.
 */
#include "LibraryToolbarFilters.h"

#include "LibraryToolbarState.h"
#include "core/l10n/L10n.h"

namespace kestrum {

namespace {

const QString categorySymbol = QStringLiteral("square.grid.3x3");
const QString sourceSymbol = QStringLiteral("square.stack.3d.up");
const QString allCategories = QStringLiteral("allCategories");
const QString allSources = QStringLiteral("allSources");

} // namespace

LibraryToolbarFilters::MenuSpec LibraryToolbarFilters::spec(Menu menu)
{
    switch (menu) {
    case Menu::generalCategory:
    case Menu::sourceSectionCategory:
    case Menu::screenshotCategory: return MenuSpec{menu, categorySymbol, 170, allCategories, true};
    case Menu::generalSource:
    case Menu::categorySectionSource:
    case Menu::screenshotSource: return MenuSpec{menu, sourceSymbol, 150, allSources, false};
    }
    // Reached only by a value outside the enumerators, which is then treated as a source menu,
    // with its values shown untranslated.
    return MenuSpec{menu, sourceSymbol, 150, allSources, false};
}

// Gives zero to four menus: none for the prompts section without supportsFilters, four for the
// screenshot section with it.
QList<LibraryToolbarFilters::Menu> LibraryToolbarFilters::visibleMenus(const LibraryToolbarState& state)
{
    QList<Menu> menus;
    if (state.supportsFilters())
        menus << Menu::generalCategory << Menu::generalSource;
    if (state.toolbarSection() == LibraryToolbarSection::category)
        menus << Menu::categorySectionSource;
    if (state.toolbarSection() == LibraryToolbarSection::source)
        menus << Menu::sourceSectionCategory;
    if (state.toolbarSection() == LibraryToolbarSection::screenshot)
        menus << Menu::screenshotCategory << Menu::screenshotSource;
    return menus;
}

QStringList LibraryToolbarFilters::values(const LibraryToolbarState& state, Menu menu)
{
    switch (menu) {
    case Menu::generalCategory: return state.categories();
    case Menu::generalSource: return state.sources();
    case Menu::categorySectionSource: return state.categorySectionSources();
    case Menu::sourceSectionCategory: return state.sourceSectionCategories();
    case Menu::screenshotCategory: return state.screenshotCategories();
    case Menu::screenshotSource: return state.screenshotSources();
    }
    return {};
}

std::optional<QString> LibraryToolbarFilters::selection(const LibraryToolbarState& state, Menu menu)
{
    switch (menu) {
    case Menu::generalCategory: return state.selectedCategory();
    case Menu::generalSource: return state.selectedSource();
    case Menu::categorySectionSource: return state.categorySourceFilter();
    case Menu::sourceSectionCategory: return state.sourceCategoryFilter();
    case Menu::screenshotCategory: return state.screenshotCategoryFilter();
    case Menu::screenshotSource: return state.screenshotSourceFilter();
    }
    return std::nullopt;
}

// The value is not checked against values(); nullopt lifts the restriction.
void LibraryToolbarFilters::setSelection(LibraryToolbarState& state, Menu menu, const std::optional<QString>& value)
{
    switch (menu) {
    case Menu::generalCategory: state.setSelectedCategory(value); break;
    case Menu::generalSource: state.setSelectedSource(value); break;
    case Menu::categorySectionSource: state.setCategorySourceFilter(value); break;
    case Menu::sourceSectionCategory: state.setSourceCategoryFilter(value); break;
    case Menu::screenshotCategory: state.setScreenshotCategoryFilter(value); break;
    case Menu::screenshotSource: state.setScreenshotSourceFilter(value); break;
    }
}

QString LibraryToolbarFilters::displayValue(Menu menu, const QString& value, AppLanguage language)
{
    return spec(menu).showsCategories ? L10n::category(value, language) : value;
}

QString LibraryToolbarFilters::title(const LibraryToolbarState& state, Menu menu)
{
    // Tests whether a choice is present, not whether it has text, so a stored empty string would
    // count as chosen.
    if (const std::optional<QString> chosen = selection(state, menu))
        return displayValue(menu, *chosen, state.language());
    return L10n::text(spec(menu).allTitleKey, state.language());
}

bool LibraryToolbarFilters::hasActiveFilters(const LibraryToolbarState& state)
{
    // The optionals count by presence alone. visibleMenus() is not consulted, so a filter left set
    // in a menu that is now hidden still makes this true.
    return !state.searchText().isEmpty() || state.selectedCategory() || state.selectedSource()
        || state.sort() != PromptSort::newest || state.categorySourceFilter() || state.sourceCategoryFilter()
        || state.screenshotCategoryFilter() || state.screenshotSourceFilter();
}

void LibraryToolbarFilters::clearAll(LibraryToolbarState& state)
{
    // Each setter signals on its own, so a slot connected directly to the search signal still sees
    // the old filters and sort. The state is fully reset only after the last call.
    state.setSearchText(QString());
    state.setSelectedCategory(std::nullopt);
    state.setSelectedSource(std::nullopt);
    state.setSort(PromptSort::newest);
    state.setCategorySourceFilter(std::nullopt);
    state.setSourceCategoryFilter(std::nullopt);
    state.setScreenshotCategoryFilter(std::nullopt);
    state.setScreenshotSourceFilter(std::nullopt);
}

} // namespace kestrum
