/*
 * Holds the toolbar's shared values and announces real changes. Each setter passes its member and
 * the new value to a store() overload, which writes the value and reports whether it differs; only
 * then is that property's signal emitted. This stops two-way bindings from echoing for ever,
 * because writing back an equal value ends the chain. The properties are independent: no setter
 * adjusts or checks another one.
 */
#include "LibraryToolbarState.h"

#include "SameText.h"

namespace kestrum {

namespace {

// Stores `value` in any case and tells whether it differed from what was there.
template <typename T>
bool store(T& stored, const T& value)
{
    // Serves the enums and flags. Text types need the overloads below, which are preferred to the
    // template; here their == would compare code units and report a change between two encodings
    // of the same text.
    const bool changed = !(stored == value);
    stored = value;
    return changed;
}

bool store(QString& stored, const QString& value)
{
    // Compared before the write, as the old text is gone afterwards. Going from a precomposed é to
    // e plus a combining accent replaces the stored text but returns false.
    const bool changed = !sameText(QStringView(stored), QStringView(value));
    stored = value;
    return changed;
}

bool store(std::optional<QString>& stored, const std::optional<QString>& value)
{
    const bool changed = !sameText(stored, value);
    stored = value;
    return changed;
}

bool store(QStringList& stored, const QStringList& value)
{
    const bool changed = !sameTexts(stored, value);
    stored = value;
    return changed;
}

} // namespace

LibraryToolbarState::LibraryToolbarState(QObject* parent) : QObject(parent) {}

LibraryToolbarState::~LibraryToolbarState() = default;

LibraryToolbarState& LibraryToolbarState::shared()
{
    // Kept through a pointer so that no destructor runs during static teardown at exit. The first
    // call also decides which thread the object belongs to.
    static LibraryToolbarState* const instance = new LibraryToolbarState;
    return *instance;
}

void LibraryToolbarState::setSearchText(const QString& value)
{
    // The signal passes a reference to the member. If a directly connected slot sets the property
    // again, slots called later in the outer emission see the newer text.
    if (store(m_searchText, value))
        emit searchTextChanged(m_searchText);
}

void LibraryToolbarState::setSelectedCategory(const std::optional<QString>& value)
{
    if (store(m_selectedCategory, value))
        emit selectedCategoryChanged(m_selectedCategory);
}

void LibraryToolbarState::setSelectedSource(const std::optional<QString>& value)
{
    if (store(m_selectedSource, value))
        emit selectedSourceChanged(m_selectedSource);
}

void LibraryToolbarState::setSort(PromptSort value)
{
    // Passed by value, unlike the texts and lists: after a nested change, later slots of the outer
    // emission still receive the older order.
    if (store(m_sort, value))
        emit sortChanged(m_sort);
}

void LibraryToolbarState::setLanguage(AppLanguage value)
{
    if (store(m_language, value))
        emit languageChanged(m_language);
}

void LibraryToolbarState::setSupportsFilters(bool value)
{
    if (store(m_supportsFilters, value))
        emit supportsFiltersChanged(m_supportsFilters);
}

void LibraryToolbarState::setSidebarCollapsed(bool value)
{
    if (store(m_sidebarCollapsed, value))
        emit sidebarCollapsedChanged(m_sidebarCollapsed);
}

void LibraryToolbarState::setCategories(const QStringList& value)
{
    // A selected category that is no longer in the new list stays selected; the caller has to
    // clear it.
    if (store(m_categories, value))
        emit categoriesChanged(m_categories);
}

void LibraryToolbarState::setSources(const QStringList& value)
{
    if (store(m_sources, value))
        emit sourcesChanged(m_sources);
}

void LibraryToolbarState::setToolbarSection(LibraryToolbarSection value)
{
    // Switching section leaves the section filters as they were, and
    // LibraryToolbarFilters::hasActiveFilters() goes on counting them.
    if (store(m_toolbarSection, value))
        emit toolbarSectionChanged(m_toolbarSection);
}

void LibraryToolbarState::setCategorySourceFilter(const std::optional<QString>& value)
{
    if (store(m_categorySourceFilter, value))
        emit categorySourceFilterChanged(m_categorySourceFilter);
}

void LibraryToolbarState::setSourceCategoryFilter(const std::optional<QString>& value)
{
    if (store(m_sourceCategoryFilter, value))
        emit sourceCategoryFilterChanged(m_sourceCategoryFilter);
}

void LibraryToolbarState::setCategorySectionSources(const QStringList& value)
{
    if (store(m_categorySectionSources, value))
        emit categorySectionSourcesChanged(m_categorySectionSources);
}

void LibraryToolbarState::setSourceSectionCategories(const QStringList& value)
{
    if (store(m_sourceSectionCategories, value))
        emit sourceSectionCategoriesChanged(m_sourceSectionCategories);
}

void LibraryToolbarState::setScreenshotCategoryFilter(const std::optional<QString>& value)
{
    if (store(m_screenshotCategoryFilter, value))
        emit screenshotCategoryFilterChanged(m_screenshotCategoryFilter);
}

void LibraryToolbarState::setScreenshotSourceFilter(const std::optional<QString>& value)
{
    if (store(m_screenshotSourceFilter, value))
        emit screenshotSourceFilterChanged(m_screenshotSourceFilter);
}

void LibraryToolbarState::setScreenshotCategories(const QStringList& value)
{
    if (store(m_screenshotCategories, value))
        emit screenshotCategoriesChanged(m_screenshotCategories);
}

void LibraryToolbarState::setScreenshotSources(const QStringList& value)
{
    if (store(m_screenshotSources, value))
        emit screenshotSourcesChanged(m_screenshotSources);
}

} // namespace kestrum
