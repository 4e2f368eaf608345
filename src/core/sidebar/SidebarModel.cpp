/*
 * Keeps the sidebar's searches, pending deletes and busy flag, and reads the rest from the library
 * window model and the user defaults. Views listen to `changed` and read the state again. Renames
 * and deletes share one path: the public method checks its input and the busy flag, then
 * `runWrite` runs the store work, has the library model apply the row edit, and last updates the
 * defaults through the `committed` callback. A failed write skips the row edit and that callback,
 * so rows, selection and defaults keep their old names.
 */
#include "SidebarModel.h"

#include "SidebarOperations.h"
#include "SidebarWriteJob.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/l10n/L10n.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreReader.h"
#include "core/tagmanager/TagOperations.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent>
#include <memory>

namespace kestrum {
namespace {

Q_LOGGING_CATEGORY(lcSidebarModel, "kestrum.sidebar.model")

using Field = SidebarOperations::Field;

// These keys hold the saved state of each section. Changing one makes that section fall back to
// open, the default used by `isExpanded`.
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
    // Both library signals are passed on as `changed`, so views need only this model's signal for
    // rows and selection.
    connect(&m_library, &LibraryWindowModel::changed, this, &SidebarModel::changed);
    connect(&m_library, &LibraryWindowModel::selectionChanged, this, &SidebarModel::changed);
}

AppLanguage SidebarModel::language() const
{
    return m_library.language();
}

void SidebarModel::setLanguage(AppLanguage language)
{
    // Only the stored setting is written here; `language()` reads from the library model, and no
    // `changed` is emitted by this method.
    m_defaults.setValue(QStringLiteral("appLanguage"), rawValue(language));
}

bool SidebarModel::isExpanded(Section section) const
{
    return m_defaults.boolean(expandedKey(section), true);
}

void SidebarModel::setExpanded(Section section, bool expanded)
{
    // A section without a stored value reads as open, so comparing values alone would skip the
    // first explicit "open". The `contains` check makes sure that choice is stored once.
    if (expanded == isExpanded(section) && m_defaults.contains(expandedKey(section)))
        return;
    m_defaults.setValue(expandedKey(section), expanded);
    emit changed();
}

bool SidebarModel::isSectionShown(Section section) const
{
    switch (section) {
    case Section::types: return true;
    // Tests the full list, not the filtered one, so a search without matches doesn't hide the
    // section. The search test keeps an empty section, and with it the search, visible while one
    // is active.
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
    // A search shows the rows of a closed section without touching the saved state, so the section
    // is closed again when the search ends.
    case Section::sources: return isExpanded(section) || isSearchActive(Searchable::sources);
    case Section::categories: return isExpanded(section) || isSearchActive(Searchable::categories);
    default: return isExpanded(section);
    }
}

void SidebarModel::startSearch(Searchable s)
{
    // Starting again while a search is active also clears its text.
    m_search[int(s)] = {true, QString()};
    emit changed();
}

void SidebarModel::endSearch(Searchable s)
{
    // Ending an idle search emits nothing, so views may call this freely while handling `changed`.
    if (!m_search[int(s)].active && m_search[int(s)].text.isEmpty())
        return;
    m_search[int(s)] = {};
    emit changed();
}

void SidebarModel::setSearchText(Searchable s, const QString& text)
{
    if (m_search[int(s)].text == text)
        return;
    // Sets the text only; `active` is left as it was, and `listed` passes both values to the
    // filter.
    m_search[int(s)].text = text;
    emit changed();
}

bool SidebarModel::pickFirst(Searchable s)
{
    // Uses the filtered list, so "first" means the first row the search shows. The name is copied
    // out before the select call, which resets the search.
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
        // The names form a set, so adding one that is already there changes nothing in the list
        // and still selects it.
        manual.insert(trimmed);
        LibraryLists::setManualCategories(m_defaults, manual);
    } else {
        QSet<QString> manual = LibraryLists::manualSources(m_defaults);
        manual.insert(trimmed);
        LibraryLists::setManualSources(m_defaults, manual);
    }
    // This may emit `changed` by itself, while the search is still active. The emit at the end
    // reports the finished state, after the search is cleared and the selection set.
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
        // Records of the same source without an identifier are passed over, so one such record
        // doesn't hide the identifier held by a later one.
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
    // The search is cleared before selecting, so a `changed` relayed from the selection already
    // shows it as ended. The emit below covers the case where this name was selected before and
    // only the search changed.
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
    emit actionFailed(L10n::text(QStringLiteral("promptChangeFailed"), language()));
}

void SidebarModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

// Callers must have checked `m_busy`, as nothing here refuses a second write. `work` gets the
// context to write through and fills the row edit; `committed` holds the updates of the defaults
// that may only follow a successful write.
void SidebarModel::runWrite(Work work, SelectionMove move, std::function<void()> committed)
{
    setBusy(true);
    const auto finish = [this, move,
                         committed = std::move(committed)](const std::shared_ptr<SidebarWriteJob::Result>& result) {
        if (!result->write.ok) {
            // Busy ends before the failure is reported, so a handler of `actionFailed` or
            // `operationFinished` can start another operation at once.
            setBusy(false);
            qCWarning(lcSidebarModel) << "a sidebar operation failed:" << result->write.error;
            failed();
            emit operationFinished(false);
            return;
        }
        // The rows and the selection that follows them in one step, so the
        // renamed name is shown with its cards at once. Busy until the rows
        // show the write (a large delete takes its rows out on a worker).
        const bool moves = m_library.selection() == move.from;
        // The rows may be applied after this call has returned, so the callback checks that the
        // model still exists.
        const QPointer<SidebarModel> self(this);
        // The selection moves only if it still is `from` at this point. Someone who renames "Work"
        // and picks another row during the write keeps that row.
        m_library.applyRowsEdit(result->edit, moves ? std::optional(move.to) : std::nullopt,
                                [self, committed] {
                                    if (!self)
                                        return;
                                    // The order matters to listeners: the defaults are updated by
                                    // `committed` before the write is announced and `changed` goes
                                    // out, so views reading then find the new names and colours.
                                    // `operationFinished` comes last, when the state is complete.
                                    self->setBusy(false);
                                    committed();
                                    self->m_library.container().announceWrite();
                                    emit self->changed();
                                    emit self->operationFinished(true);
                                });
    };
    const QString path = StoreReader::pathOf(m_context.database());
    if (path.isEmpty()) {
        // A store without a file has no second connection: written here.
        finish(SidebarWriteJob::run(path, &m_context, m_files, work));
        return;
    }
    // The worker gets a copy of the path and a pointer to the file storage, never the model or its
    // context. The file storage must therefore outlive the running task.
    FileStorageManager* files = &m_files;
    thenLater(QtConcurrent::run(
                  backgroundPool(),
                  [path, files, work = std::move(work)] { return SidebarWriteJob::run(path, nullptr, *files, work); }),
              this, finish);
}

// True means the write was started, not that it succeeded; the outcome arrives through
// `operationFinished`.
bool SidebarModel::rename(Kind kind, const QString& from, const QString& to)
{
    if (m_busy)
        return false;
    if (kind == Kind::tag) {
        const std::optional<QString> name = TagOperations::renamedName(from, to);
        if (!name)
            return false;
        // The stored language code, "en" when unset, and the library's language are read here and
        // handed over as values, so the lambda for the worker needs no access to the defaults.
        const QString code = m_defaults.string(QStringLiteral("appLanguage"), QStringLiteral("en"));
        runWrite(SidebarWriteJob::renameTag(from, *name, code, rawValue(m_library.language())),
                 {LibrarySelection::tag(from), LibrarySelection::tag(*name)},
                 [this, from, name = *name] { TagOperations::moveColor(m_defaults, from, name); });
        return true;
    }
    const std::optional<QString> name = SidebarOperations::renamedName(from, to);
    if (!name)
        return false;
    const Field field = kind == Kind::category ? Field::category : Field::source;
    runWrite(SidebarWriteJob::renameField(field, from, *name),
             kind == Kind::category ? SelectionMove{LibrarySelection::category(from), LibrarySelection::category(*name)}
                                    : SelectionMove{LibrarySelection::source(from), LibrarySelection::source(*name)},
             [this, kind, from, name = *name] {
                 if (kind == Kind::category)
                     SidebarOperations::categoryRenamed(m_defaults, from, name);
                 else
                     SidebarOperations::sourceRenamed(m_defaults, from, name);
             });
    return true;
}

void SidebarModel::requestDelete(Kind kind, const QString& name)
{
    // One name is kept per kind, and a new request replaces an earlier one. It is stored before
    // the signal so that a handler can already read `pendingDelete` and the count.
    m_pending[int(kind)] = name;
    emit deleteRequested(kind);
}

qsizetype SidebarModel::pendingDeleteCount(Kind kind) const
{
    const std::optional<QString>& name = m_pending[int(kind)];
    // Tags report 0 however many prompts carry them, so this number says nothing about a tag.
    if (!name || kind == Kind::tag)
        return 0;
    return SidebarOperations::countIn(m_library.records(), kind == Kind::category ? Field::category : Field::source,
                                      *name);
}

bool SidebarModel::confirmDelete(Kind kind)
{
    const std::optional<QString> pending = m_pending[int(kind)];
    // While another operation runs, the pending name is kept, so the same confirmation can be
    // given again later.
    if (!pending || m_busy)
        return false;
    // Cleared before the write starts, because without a store file the finishing signals can
    // arrive inside `runWrite`. A handler then sees nothing pending.
    m_pending[int(kind)].reset();
    const QString name = *pending;
    if (kind == Kind::tag) {
        const QString code = m_defaults.string(QStringLiteral("appLanguage"), QStringLiteral("en"));
        runWrite(SidebarWriteJob::deleteTag(name, code, rawValue(m_library.language())),
                 {LibrarySelection::tag(name), LibrarySelection::all()},
                 [this, name] { TagOperations::dropColor(m_defaults, name); });
        return true;
    }
    const Field field = kind == Kind::category ? Field::category : Field::source;
    runWrite(SidebarWriteJob::deleteField(field, name),
             {kind == Kind::category ? LibrarySelection::category(name) : LibrarySelection::source(name),
              LibrarySelection::all()},
             [this, kind, name] {
                 if (kind == Kind::category)
                     SidebarOperations::categoryDeleted(m_defaults, name);
                 else
                     SidebarOperations::sourceDeleted(m_defaults, name);
             });
    return true;
}

} // namespace kestrum
