#pragma once

#include "LibraryToolbarSection.h"
#include "PromptSort.h"
#include "core/settings/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// The one model shared by the library window's content and the toolbar in its
// title bar, which live in separate widget trees. The content side writes
// what the toolbar offers (menu lists, flags, language, section); the toolbar
// writes what the user chose (search, filters, sort), which the content side
// reads back to filter and sort.
//
// Every setter compares first: an equal value is stored without a signal,
// a different one is stored and then announced by that property's own
// signal only. Texts compare as readers see them (canonically equivalent
// Unicode is equal); an absent filter differs from the empty text; lists
// compare element by element, in order. Each property is also a Q_PROPERTY,
// so a widget can be bound two-way through the meta-object system, and such
// a write obeys the same rule.
//
// Filter values are stored as the library stores them (category keys, source
// names); "no restriction" is absent, never an empty text. Main thread only.
class LibraryToolbarState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(std::optional<QString> selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(std::optional<QString> selectedSource READ selectedSource WRITE setSelectedSource NOTIFY selectedSourceChanged)
    Q_PROPERTY(PromptSort sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(AppLanguage language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool supportsFilters READ supportsFilters WRITE setSupportsFilters NOTIFY supportsFiltersChanged)
    Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed WRITE setSidebarCollapsed NOTIFY sidebarCollapsedChanged)
    Q_PROPERTY(QStringList categories READ categories WRITE setCategories NOTIFY categoriesChanged)
    Q_PROPERTY(QStringList sources READ sources WRITE setSources NOTIFY sourcesChanged)
    Q_PROPERTY(LibraryToolbarSection toolbarSection READ toolbarSection WRITE setToolbarSection NOTIFY toolbarSectionChanged)
    Q_PROPERTY(std::optional<QString> categorySourceFilter READ categorySourceFilter WRITE setCategorySourceFilter NOTIFY categorySourceFilterChanged)
    Q_PROPERTY(std::optional<QString> sourceCategoryFilter READ sourceCategoryFilter WRITE setSourceCategoryFilter NOTIFY sourceCategoryFilterChanged)
    Q_PROPERTY(QStringList categorySectionSources READ categorySectionSources WRITE setCategorySectionSources NOTIFY categorySectionSourcesChanged)
    Q_PROPERTY(QStringList sourceSectionCategories READ sourceSectionCategories WRITE setSourceSectionCategories NOTIFY sourceSectionCategoriesChanged)
    Q_PROPERTY(std::optional<QString> screenshotCategoryFilter READ screenshotCategoryFilter WRITE setScreenshotCategoryFilter NOTIFY screenshotCategoryFilterChanged)
    Q_PROPERTY(std::optional<QString> screenshotSourceFilter READ screenshotSourceFilter WRITE setScreenshotSourceFilter NOTIFY screenshotSourceFilterChanged)
    Q_PROPERTY(QStringList screenshotCategories READ screenshotCategories WRITE setScreenshotCategories NOTIFY screenshotCategoriesChanged)
    Q_PROPERTY(QStringList screenshotSources READ screenshotSources WRITE setScreenshotSources NOTIFY screenshotSourcesChanged)

public:
    explicit LibraryToolbarState(QObject* parent = nullptr);
    ~LibraryToolbarState() override;

    // The process-wide instance, made on first use and never released.
    static LibraryToolbarState& shared();

    // The text typed in the search field.
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& value);
    // Category key chosen in the general category menu; none: all categories.
    std::optional<QString> selectedCategory() const { return m_selectedCategory; }
    void setSelectedCategory(const std::optional<QString>& value);
    // Source name chosen in the general source menu; none: all sources.
    std::optional<QString> selectedSource() const { return m_selectedSource; }
    void setSelectedSource(const std::optional<QString>& value);
    // The list's order.
    PromptSort sort() const { return m_sort; }
    void setSort(PromptSort value);
    // Interface language of the toolbar's texts.
    AppLanguage language() const { return m_language; }
    void setLanguage(AppLanguage value);
    // Whether the general category and source menus apply to the selection.
    bool supportsFilters() const { return m_supportsFilters; }
    void setSupportsFilters(bool value);
    // Whether the window's sidebar is collapsed.
    bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool value);
    // Category keys of the general category menu, in menu order.
    QStringList categories() const { return m_categories; }
    void setCategories(const QStringList& value);
    // Source names of the general source menu, in menu order.
    QStringList sources() const { return m_sources; }
    void setSources(const QStringList& value);
    // Which section menus the toolbar shows.
    LibraryToolbarSection toolbarSection() const { return m_toolbarSection; }
    void setToolbarSection(LibraryToolbarSection value);
    // Source chosen inside a selected category.
    std::optional<QString> categorySourceFilter() const { return m_categorySourceFilter; }
    void setCategorySourceFilter(const std::optional<QString>& value);
    // Category chosen inside a selected source.
    std::optional<QString> sourceCategoryFilter() const { return m_sourceCategoryFilter; }
    void setSourceCategoryFilter(const std::optional<QString>& value);
    // Sources offered while a category is selected.
    QStringList categorySectionSources() const { return m_categorySectionSources; }
    void setCategorySectionSources(const QStringList& value);
    // Categories offered while a source is selected.
    QStringList sourceSectionCategories() const { return m_sourceSectionCategories; }
    void setSourceSectionCategories(const QStringList& value);
    // Category chosen in the screenshot section.
    std::optional<QString> screenshotCategoryFilter() const { return m_screenshotCategoryFilter; }
    void setScreenshotCategoryFilter(const std::optional<QString>& value);
    // Source chosen in the screenshot section.
    std::optional<QString> screenshotSourceFilter() const { return m_screenshotSourceFilter; }
    void setScreenshotSourceFilter(const std::optional<QString>& value);
    // Categories offered in the screenshot section.
    QStringList screenshotCategories() const { return m_screenshotCategories; }
    void setScreenshotCategories(const QStringList& value);
    // Sources offered in the screenshot section.
    QStringList screenshotSources() const { return m_screenshotSources; }
    void setScreenshotSources(const QStringList& value);

signals:
    void searchTextChanged(const QString& value);
    void selectedCategoryChanged(const std::optional<QString>& value);
    void selectedSourceChanged(const std::optional<QString>& value);
    void sortChanged(PromptSort value);
    void languageChanged(AppLanguage value);
    void supportsFiltersChanged(bool value);
    void sidebarCollapsedChanged(bool value);
    void categoriesChanged(const QStringList& value);
    void sourcesChanged(const QStringList& value);
    void toolbarSectionChanged(LibraryToolbarSection value);
    void categorySourceFilterChanged(const std::optional<QString>& value);
    void sourceCategoryFilterChanged(const std::optional<QString>& value);
    void categorySectionSourcesChanged(const QStringList& value);
    void sourceSectionCategoriesChanged(const QStringList& value);
    void screenshotCategoryFilterChanged(const std::optional<QString>& value);
    void screenshotSourceFilterChanged(const std::optional<QString>& value);
    void screenshotCategoriesChanged(const QStringList& value);
    void screenshotSourcesChanged(const QStringList& value);

private:
    QString m_searchText;
    std::optional<QString> m_selectedCategory;
    std::optional<QString> m_selectedSource;
    PromptSort m_sort = PromptSort::newest;
    AppLanguage m_language = AppLanguage::en;
    bool m_supportsFilters = false;
    bool m_sidebarCollapsed = false;
    QStringList m_categories;
    QStringList m_sources;
    LibraryToolbarSection m_toolbarSection = LibraryToolbarSection::prompts;
    std::optional<QString> m_categorySourceFilter;
    std::optional<QString> m_sourceCategoryFilter;
    QStringList m_categorySectionSources;
    QStringList m_sourceSectionCategories;
    std::optional<QString> m_screenshotCategoryFilter;
    std::optional<QString> m_screenshotSourceFilter;
    QStringList m_screenshotCategories;
    QStringList m_screenshotSources;
};

} // namespace kestrum
