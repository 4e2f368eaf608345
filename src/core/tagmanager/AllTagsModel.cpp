#include "AllTagsModel.h"

#include "TagOperations.h"
#include "TagPaging.h"
#include "core/settings/UserDefaults.h"
#include "core/l10n/TagPalette.h"

namespace kestrum {

AllTagsModel::AllTagsModel(ModelContext& context, UserDefaults& defaults, AppLanguage language, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_defaults(defaults)
    , m_language(language)
    , m_source(context, rawValue(language))
{
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDebounceMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &AllTagsModel::loadEntries);
}

int AllTagsModel::totalPages() const
{
    return TagPaging::totalPages(m_allEntries.size());
}

QList<TagEntry> AllTagsModel::pageEntries() const
{
    const qsizetype length = TagPaging::pageLength(m_allEntries.size(), m_currentPage);
    if (length == 0)
        return {};
    return m_allEntries.mid(TagPaging::pageStart(m_currentPage), length);
}

QList<int> AllTagsModel::visiblePageRange() const
{
    return TagPaging::visiblePageRange(totalPages(), m_currentPage);
}

QString AllTagsModel::countText() const
{
    return TagPaging::countText(m_allEntries.size(), !m_query.searchText.isEmpty() || hasActiveFilters(), m_language);
}

void AllTagsModel::start()
{
    loadFilterOptions();
    loadEntries();
}

void AllTagsModel::loadFilterOptions()
{
    const std::optional<TagFilterOptions> options =
        m_source.filterOptions(m_defaults.string(QStringLiteral("manualSourcesData"), QStringLiteral("[]")));
    if (!options)
        return;
    m_availableSources = options->sources;
    m_availableCategories = options->categories;
    emit filtersChanged();
}

void AllTagsModel::loadEntries()
{
    m_searchTimer.stop();
    m_currentPage = 0;
    m_allEntries = m_source.entries(m_query).value_or(QList<TagEntry>());
    m_isLoading = false;
    emit entriesChanged();
}

void AllTagsModel::setSearchText(const QString& text)
{
    if (text == m_query.searchText)
        return;
    m_query.searchText = text;
    emit searchTextChanged();
    m_searchTimer.start();
}

void AllTagsModel::setSortOption(TagSortOption option)
{
    setCurrentPage(0);
    if (option == m_query.sortOption)
        return;
    m_query.sortOption = option;
    emit filtersChanged();
    loadEntries();
}

void AllTagsModel::setFilterSource(const std::optional<QString>& source)
{
    setCurrentPage(0);
    if (source == m_query.filterSource)
        return;
    m_query.filterSource = source;
    emit filtersChanged();
    loadEntries();
}

void AllTagsModel::setFilterCategory(const std::optional<QString>& category)
{
    setCurrentPage(0);
    if (category == m_query.filterCategory)
        return;
    m_query.filterCategory = category;
    emit filtersChanged();
    loadEntries();
}

void AllTagsModel::setFilterPromptTypeRaw(const std::optional<QString>& raw)
{
    setCurrentPage(0);
    if (raw == m_query.filterPromptTypeRaw)
        return;
    m_query.filterPromptTypeRaw = raw;
    emit filtersChanged();
    loadEntries();
}

void AllTagsModel::clearFilters()
{
    setCurrentPage(0);
    const bool changed = m_query.hasActiveFilters();
    m_query.sortOption = TagSortOption::mostPopular;
    m_query.filterSource.reset();
    m_query.filterCategory.reset();
    m_query.filterPromptTypeRaw.reset();
    if (!changed)
        return;
    emit filtersChanged();
    loadEntries();
}

void AllTagsModel::setCurrentPage(int page)
{
    if (page < 0 || page >= totalPages() || page == m_currentPage)
        return;
    m_currentPage = page;
    emit pageChanged();
}

void AllTagsModel::renameTag(const TagEntry& entry, const QString& newName)
{
    if (TagOperations::rename(m_context, m_defaults, entry, newName))
        loadEntries();
}

void AllTagsModel::deleteTag(const TagEntry& entry)
{
    if (TagOperations::remove(m_context, m_defaults, entry))
        loadEntries();
}

void AllTagsModel::setTagColor(const TagEntry& entry, const QString& hex)
{
    if (!TagOperations::recolor(m_context, m_defaults, entry, hex))
        return;
    // The records were recoloured: the entry should not keep its old colour
    // until the next load.
    const QString id = entry.id();
    for (TagEntry& e : m_allEntries) {
        if (e.id() == id) {
            e.colorHex = TagPalette::normalized(hex);
            for (TagEntity& tag : e.entities)
                tag.colorHex = e.colorHex;
        }
    }
    emit entryColorChanged(id);
}

} // namespace kestrum
