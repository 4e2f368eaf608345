#include "SidebarModel.h"

#include "SidebarOperations.h"
#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/settings/UserDefaults.h"
#include "core/store/ModelContext.h"
#include "core/tags/SmartTagEngine.h"

#include <QTimer>

namespace kestrum {
namespace {

QString expandedKey(SidebarModel::Section section)
{
    switch (section) {
    case SidebarModel::Section::types: return QStringLiteral("sidebarTypesExpanded");
    case SidebarModel::Section::sources: return QStringLiteral("sidebarSourcesExpanded");
    case SidebarModel::Section::categories: return QStringLiteral("sidebarCategoriesExpanded");
    case SidebarModel::Section::tags: return QStringLiteral("sidebarTagsExpanded");
    }
    return {};
}

SidebarModel::Section sectionOf(SidebarModel::Searchable s)
{
    return s == SidebarModel::Searchable::categories ? SidebarModel::Section::categories
                                                     : SidebarModel::Section::sources;
}

} // namespace

SidebarModel::SidebarModel(LibraryWindowModel& library, ModelContext& context, FileStorageManager& files,
                           UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_context(context)
    , m_files(files)
    , m_defaults(defaults)
{
    connect(&m_library, &LibraryWindowModel::changed, this, &SidebarModel::changed);
    connect(&m_library, &LibraryWindowModel::selectionChanged, this, &SidebarModel::changed);
}

AppLanguage SidebarModel::language() const
{
    return m_library.language();
}

void SidebarModel::setLanguage(AppLanguage language)
{
    m_defaults.setValue(QStringLiteral("appLanguage"), rawValue(language));
}

bool SidebarModel::isExpanded(Section section) const
{
    return m_defaults.boolean(expandedKey(section), true);
}

void SidebarModel::setExpanded(Section section, bool expanded)
{
    if (expanded == isExpanded(section) && m_defaults.contains(expandedKey(section)))
        return;
    m_defaults.setValue(expandedKey(section), expanded);
    emit changed();
}

bool SidebarModel::isSectionShown(Section section) const
{
    switch (section) {
    case Section::types: return true;
    case Section::sources: return !sources().isEmpty() || isSearchActive(Searchable::sources);
    case Section::categories: return !categories().isEmpty() || isSearchActive(Searchable::categories);
    case Section::tags: return !popularTags().isEmpty();
    }
    return false;
}

bool SidebarModel::areRowsShown(Section section) const
{
    if (!isSectionShown(section))
        return false;
    switch (section) {
    case Section::sources: return isExpanded(section) || isSearchActive(Searchable::sources);
    case Section::categories: return isExpanded(section) || isSearchActive(Searchable::categories);
    default: return isExpanded(section);
    }
}

void SidebarModel::startSearch(Searchable s)
{
    m_search[int(s)] = {true, QString()};
    emit changed();
}

void SidebarModel::endSearch(Searchable s)
{
    if (!m_search[int(s)].active && m_search[int(s)].text.isEmpty())
        return;
    m_search[int(s)] = {};
    emit changed();
}

void SidebarModel::setSearchText(Searchable s, const QString& text)
{
    if (m_search[int(s)].text == text)
        return;
    m_search[int(s)].text = text;
    emit changed();
}

bool SidebarModel::pickFirst(Searchable s)
{
    const QList<LibraryLists::Named> list = listed(s);
    if (list.isEmpty())
        return false;
    const QString name = list.first().name;
    if (s == Searchable::categories)
        selectCategory(name);
    else
        selectSource(name);
    return true;
}

bool SidebarModel::add(Searchable s, const QString& name)
{
    const QString trimmed = SidebarOperations::trimSpacesAndTabs(name);
    if (trimmed.isEmpty())
        return false;
    if (s == Searchable::categories) {
        QSet<QString> manual = LibraryLists::manualCategories(m_defaults);
        manual.insert(trimmed);
        LibraryLists::setManualCategories(m_defaults, manual);
    } else {
        QSet<QString> manual = LibraryLists::manualSources(m_defaults);
        manual.insert(trimmed);
        LibraryLists::setManualSources(m_defaults, manual);
    }
    setExpanded(sectionOf(s), true);
    m_search[int(s)] = {};
    select(s == Searchable::categories ? LibrarySelection::category(trimmed) : LibrarySelection::source(trimmed));
    emit changed();
    return true;
}

QList<LibraryLists::Named> SidebarModel::categories() const
{
    return m_library.categories();
}

QList<LibraryLists::Named> SidebarModel::sources() const
{
    return m_library.sources();
}

QList<LibraryLists::Named> SidebarModel::listed(Searchable s) const
{
    const Search& search = m_search[int(s)];
    return LibraryLists::filtered(s == Searchable::categories ? categories() : sources(), search.active, search.text);
}

QList<LibraryLists::Named> SidebarModel::popularTags() const
{
    return LibraryLists::popularTags(m_library.tagStats());
}

qsizetype SidebarModel::allTagCount() const
{
    return m_library.tagStats().size();
}

std::optional<QString> SidebarModel::bundleIdentifier(const QString& source) const
{
    for (const LibraryRecord& r : m_library.records()) {
        if (r.sourceApp == source && r.sourceBundleIdentifier && !r.sourceBundleIdentifier->isEmpty())
            return r.sourceBundleIdentifier;
    }
    return std::nullopt;
}

void SidebarModel::select(const LibrarySelection& selection)
{
    m_library.setSelection(selection);
}

void SidebarModel::selectCategory(const QString& name)
{
    m_search[int(Searchable::categories)] = {};
    select(LibrarySelection::category(name));
    emit changed();
}

void SidebarModel::selectSource(const QString& name)
{
    m_search[int(Searchable::sources)] = {};
    select(LibrarySelection::source(name));
    emit changed();
}

void SidebarModel::selectTag(const QString& name)
{
    select(LibrarySelection::tag(name));
}

void SidebarModel::failed()
{
    emit actionFailed(L10n::text(QStringLiteral("captureFailed"), language()));
}

bool SidebarModel::rename(Kind kind, const QString& from, const QString& to)
{
    const LibrarySelection current = m_library.selection();
    bool ok = false;
    switch (kind) {
    case Kind::category: {
        const QString name = SidebarOperations::trimSpacesAndTabs(to);
        if (name.isEmpty() || name == from)
            return false;
        ok = SidebarOperations::renameCategory(m_context, m_defaults, from, name);
        if (ok && current == LibrarySelection::category(from))
            select(LibrarySelection::category(name));
        break;
    }
    case Kind::source: {
        const QString name = SidebarOperations::trimSpacesAndTabs(to);
        if (name.isEmpty() || name == from)
            return false;
        ok = SidebarOperations::renameSource(m_context, m_defaults, from, name);
        if (ok && current == LibrarySelection::source(from))
            select(LibrarySelection::source(name));
        break;
    }
    case Kind::tag: {
        const QString name = to.trimmed();
        if (name.isEmpty() || name == from)
            return false;
        ok = SidebarOperations::renameTag(m_context, m_defaults, from, name);
        if (ok && current == LibrarySelection::tag(from))
            select(LibrarySelection::tag(name.toLower()));
        break;
    }
    }
    if (!ok)
        failed();
    return ok;
}

void SidebarModel::requestDelete(Kind kind, const QString& name)
{
    m_pending[int(kind)] = name;
    emit deleteRequested(kind);
}

qsizetype SidebarModel::pendingDeleteCount(Kind kind) const
{
    const std::optional<QString>& name = m_pending[int(kind)];
    if (!name)
        return 0;
    switch (kind) {
    case Kind::category: return SidebarOperations::categoryPrompts(m_context, *name).size();
    case Kind::source: return SidebarOperations::sourcePrompts(m_context, *name).size();
    case Kind::tag: return 0;
    }
    return 0;
}

bool SidebarModel::confirmDelete(Kind kind)
{
    const std::optional<QString> name = m_pending[int(kind)];
    if (!name)
        return false;
    m_pending[int(kind)].reset();
    const LibrarySelection current = m_library.selection();
    bool ok = false;
    LibrarySelection gone;
    switch (kind) {
    case Kind::category:
        ok = SidebarOperations::deleteCategory(m_context, m_files, m_defaults, *name);
        gone = LibrarySelection::category(*name);
        break;
    case Kind::source:
        ok = SidebarOperations::deleteSource(m_context, m_files, m_defaults, *name);
        gone = LibrarySelection::source(*name);
        break;
    case Kind::tag:
        ok = SidebarOperations::deleteTag(m_context, m_defaults, *name);
        gone = LibrarySelection::tag(*name);
        break;
    }
    if (!ok) {
        failed();
        return false;
    }
    if (current == gone)
        select(LibrarySelection::all());
    if (kind != Kind::tag) {
        // Tag records the deleted prompts leave behind, after this turn.
        QTimer::singleShot(0, this, [this] { SmartTagEngine::cleanupOrphanTags(m_context); });
    }
    emit changed();
    return true;
}

} // namespace kestrum
