#include "AllTagsModel.h"

#include "TagOperations.h"
#include "TagPaging.h"
#include "TagPromptFacets.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/l10n/TagPalette.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreReader.h"
#include "core/store/StoreWorker.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace kestrum {

AllTagsModel::AllTagsModel(ModelContext& context, UserDefaults& defaults, LibraryRowsSource& rows,
                           AppLanguage language, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_defaults(defaults)
    , m_rows(rows)
    , m_language(language)
    , m_source(context, rawValue(language))
{
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDebounceMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &AllTagsModel::loadEntries);
    connect(&m_rows, &LibraryRowsSource::rowsChanged, this, &AllTagsModel::onRowsChanged);
}

QString AllTagsModel::rowsLanguage() const
{
    return m_rows.languageCode();
}

void AllTagsModel::onRowsChanged()
{
    m_allowedQuery.reset();
    if (m_applying)
        return; // the write's end makes both once
    loadFilterOptions();
    // Only what the rows decide changes: the filtered list.
    if (m_query.hasPromptFilter())
        loadEntries();
}

const QSet<QUuid>* AllTagsModel::allowedPrompts()
{
    if (!m_rows.hasRows())
        return nullptr;
    const auto sameFilters = [this](const TagListQuery& q) {
        return q.filterSource == m_query.filterSource && q.filterCategory == m_query.filterCategory
               && q.filterPromptTypeRaw == m_query.filterPromptTypeRaw;
    };
    if (!m_allowedQuery || !sameFilters(*m_allowedQuery)) {
        m_allowed = TagPromptFacets::matchingIds(m_rows.records(), m_query);
        m_allowedQuery = m_query;
    }
    return &m_allowed;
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
    m_rows.request();
    loadFilterOptions();
    m_readHere = true;
    loadEntries();
    m_readHere = false;
}

void AllTagsModel::startInBackground()
{
    if (m_readingInBackground)
        return;
    m_storePath = StoreReader::pathOf(m_context.database());
    if (m_storePath.isEmpty()) {
        start();
        return;
    }
    m_rows.request();
    loadFilterOptions();
    m_readingInBackground = true;
    m_backgroundAttempts = 0;
    readInBackground();
}

TagListRequest AllTagsModel::backgroundRequest()
{
    TagListRequest request{m_storePath, rawValue(m_language), m_query, {}};
    if (m_query.hasPromptFilter()) {
        if (const QSet<QUuid>* allowed = allowedPrompts()) {
            request.allowed = *allowed;
        } else {
            // Rows not in yet: the records are read, the filter applied later.
            request.query.filterSource.reset();
            request.query.filterCategory.reset();
            request.query.filterPromptTypeRaw.reset();
        }
    }
    m_requestedQuery = request.query;
    return request;
}

void AllTagsModel::readInBackground()
{
    ++m_backgroundAttempts;
    // Shared, not copied: the load holds every record of the library.
    const QFuture<std::shared_ptr<std::optional<TagListLoad>>> read =
        QtConcurrent::run(backgroundPool(), [loader = m_loader, request = backgroundRequest()] {
            return std::make_shared<std::optional<TagListLoad>>(loader(request));
        });
    // Finished after startInBackground() returned, even when the read wins the race.
    thenLater(read, this,
              [this](const std::shared_ptr<std::optional<TagListLoad>>& load) { finishBackgroundRead(load); });
}

bool AllTagsModel::followEdit(const TagRecordsEdit& edit)
{
    if (m_source.recordCount() < m_editOffThreadRecords)
        return m_source.applyEdit(edit);
    std::optional<TagListSource::Read> kept = m_source.takeReadBefore(edit);
    if (!kept)
        return false;
    if (m_storePath.isEmpty())
        m_storePath = StoreReader::pathOf(m_context.database()); // for a read again
    // Shown as a read off the main thread is: a write meanwhile reads again.
    m_readingInBackground = true;
    m_backgroundAttempts = 1;
    m_followingEdit = true;
    m_editFollowed = false;
    thenLater(QtConcurrent::run(backgroundPool(),
                                [read = std::make_shared<TagListSource::Read>(std::move(*kept)), edit,
                                 request = backgroundRequest()] {
                                    auto [entries, followed] = TagListSource::followed(std::move(*read), edit,
                                                                                       request.query, &request.allowed);
                                    return std::make_shared<std::optional<TagListLoad>>(
                                        TagListLoad{std::move(entries), std::move(followed)});
                                }),
              this, [this](const std::shared_ptr<std::optional<TagListLoad>>& load) { finishBackgroundRead(load); });
    return true;
}

void AllTagsModel::endFollowingEdit()
{
    if (!m_followingEdit)
        return;
    m_followingEdit = false;
    if (!m_finishOnFollow) {
        m_editFollowed = true; // the write's last turn finds it shown
        return;
    }
    m_finishOnFollow = false;
    setWorking(false);
    emit operationFinished(true);
}

void AllTagsModel::finishBackgroundRead(const std::shared_ptr<std::optional<TagListLoad>>& load)
{
    showBackgroundRead(load);
    if (!m_readingInBackground)
        endFollowingEdit();
}

void AllTagsModel::showBackgroundRead(const std::shared_ptr<std::optional<TagListLoad>>& load)
{
    const std::optional<qint64> serial = m_context.writeSerial();
    const bool current = *load && serial && (*load)->read.serial == *serial;
    if (!current) {
        if (*load && serial && m_backgroundAttempts < kBackgroundAttempts) {
            readInBackground(); // written meanwhile
            return;
        }
        // Other connections kept writing during every read (a first launch
        // fills in tags for minutes): the last read, a few writes behind, is
        // shown rather than a read here that holds the window for as long as
        // a read takes; the next load reads again. Only a failed read is
        // made here.
        if (!*load) {
            m_readingInBackground = false;
            start();
            return;
        }
    }
    m_readingInBackground = false;
    TagListLoad& done = **load;
    m_source.adopt(std::move(done.read));
    if (m_requestedQuery != m_query) {
        loadEntries(); // changed while reading: served from what was just read
        return;
    }
    m_searchTimer.stop();
    m_currentPage = 0;
    m_allEntries = std::move(done.entries);
    m_isLoading = false;
    emit entriesChanged();
}

void AllTagsModel::loadFilterOptions()
{
    if (!m_rows.hasRows())
        return; // made when the rows are in
    const quint64 generation = ++m_filterGeneration;
    QString manualSources = m_defaults.string(QStringLiteral("manualSourcesData"), QStringLiteral("[]"));
    if (m_rows.records().size() < m_filterOptionsOffThreadRows) {
        applyFilterOptions(
            TagListSource::filterOptions(TagPromptFacets::menuValues(m_rows.records()), manualSources));
        return;
    }
    // The rows are shared with the worker, not copied; a change meanwhile
    // copies them off this thread.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [records = m_rows.records(), manualSources = std::move(manualSources)] {
                                    return TagListSource::filterOptions(TagPromptFacets::menuValues(records),
                                                                        manualSources);
                                }),
              this, [this, generation](TagFilterOptions options) {
                  if (generation == m_filterGeneration)
                      applyFilterOptions(std::move(options));
              });
}

void AllTagsModel::applyFilterOptions(TagFilterOptions options)
{
    if (options.sources == m_availableSources && options.categories == m_availableCategories)
        return;
    m_availableSources = std::move(options.sources);
    m_availableCategories = std::move(options.categories);
    emit filtersChanged();
}

void AllTagsModel::loadEntries()
{
    m_searchTimer.stop();
    m_currentPage = 0;
    if (m_readingInBackground)
        return; // the load's end applies the query as it is then
    // Written since the records were read (elsewhere, or by a write whose
    // change the list could not follow): read again off the main thread,
    // the list shown as loading meanwhile.
    if (!m_readHere && !m_source.showsStore() && startBackgroundRead()) {
        m_isLoading = true;
        emit entriesChanged();
        return;
    }
    const QSet<QUuid>* allowed = nullptr;
    if (m_query.hasPromptFilter()) {
        allowed = allowedPrompts();
        if (!allowed) {
            // Shown when the rows are in.
            m_allEntries.clear();
            m_isLoading = true;
            emit entriesChanged();
            return;
        }
    }
    m_allEntries = m_source.entries(m_query, allowed).value_or(QList<TagEntry>());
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

void AllTagsModel::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged(working);
}

void AllTagsModel::runWrite(TagWriteJob::Work work, std::function<void()> committed)
{
    setWorking(true);
    const QString path = StoreReader::pathOf(m_context.database());
    if (path.isEmpty()) {
        // A store without a file has no second connection: written here.
        finish(QPointer<AllTagsModel>(this), m_rows, m_announceWrite, TagWriteJob::run(path, &m_context, work),
               committed);
        return;
    }
    // Finished on behalf of the shared rows, which outlive the window: a
    // write that committed reaches the rows and the colours even when the
    // window was closed meanwhile.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [path, work = std::move(work)] { return TagWriteJob::run(path, nullptr, work); }),
              &m_rows,
              [self = QPointer<AllTagsModel>(this), rows = &m_rows, announce = m_announceWrite,
               committed = std::move(committed)](const std::shared_ptr<TagWriteJob::Result>& result) {
                  finish(self, *rows, announce, result, committed);
              });
}

void AllTagsModel::finish(const QPointer<AllTagsModel>& self, LibraryRowsSource& rows,
                          const std::function<void()>& announce, const std::shared_ptr<TagWriteJob::Result>& result,
                          const std::function<void()>& committed)
{
    if (!result->write.ok) {
        if (self) {
            self->setWorking(false);
            emit self->operationFinished(false);
        }
        return;
    }
    committed();
    const bool listFollows = self && !self->m_readingInBackground && self->followEdit(result->tags);
    // Each of the next parts in a turn of its own, so that none holds the
    // main thread for long on a large library: the rows, then what is shown.
    // The list goes first: the rows' signal must find it current.
    // A tag on thousands of prompts is applied to the rows on a worker; what
    // follows waits for it.
    QTimer::singleShot(0, &rows, [self, rows = &rows, announce, result, listFollows] {
        if (self)
            self->m_applying = true;
        rows->rows().applyEdit(result->rows, [self, announce, listFollows] {
            if (self)
                self->m_applying = false;
            if (announce)
                announce();
            if (self)
                QTimer::singleShot(0, self, [self, listFollows] { self->showWrite(listFollows); });
        });
    });
}

bool AllTagsModel::startBackgroundRead()
{
    if (m_readingInBackground)
        return true;
    if (m_storePath.isEmpty())
        m_storePath = StoreReader::pathOf(m_context.database());
    if (m_storePath.isEmpty())
        return false;
    m_readingInBackground = true;
    m_backgroundAttempts = 0;
    readInBackground();
    return true;
}

void AllTagsModel::showWrite(bool listFollows)
{
    if (m_followingEdit) {
        m_finishOnFollow = true; // ends when the list that follows it is shown
        return;
    }
    setWorking(false);
    // A tag write changes no prompt's source or category: the filters'
    // choices stay (a walk of every row here otherwise).
    // The list again, read and grouped off the main thread when it could
    // not follow the write; one followed on a worker is shown already,
    // unless written again since.
    const bool shown = std::exchange(m_editFollowed, false) && m_source.showsStore();
    if (!shown && (listFollows || !startBackgroundRead()))
        loadEntries();
    emit operationFinished(true);
}

bool AllTagsModel::renameTag(const TagEntry& entry, const QString& newName)
{
    const std::optional<QString> name = TagOperations::renamedName(entry.display, newName);
    if (!name || m_working)
        return false;
    const QString language = m_defaults.string(QStringLiteral("appLanguage"), QStringLiteral("en"));
    runWrite(TagWriteJob::rename(entry.recordIds, *name, language, rowsLanguage()),
             [&defaults = m_defaults, display = entry.display, name = *name] {
                 TagOperations::moveColor(defaults, display, name);
             });
    return true;
}

bool AllTagsModel::deleteTag(const TagEntry& entry)
{
    if (m_working)
        return false;
    runWrite(TagWriteJob::remove(entry.recordIds, rowsLanguage()),
             [&defaults = m_defaults, display = entry.display] { TagOperations::dropColor(defaults, display); });
    return true;
}

void AllTagsModel::setTagColor(const TagEntry& entry, const QString& hex)
{
    if (!TagOperations::recolor(m_context, m_defaults, entry, hex))
        return;
    // The records were recoloured: the entry should not keep its old colour
    // until the next load.
    const QString id = entry.id();
    for (TagEntry& e : m_allEntries) {
        if (e.id() == id)
            e.colorHex = TagPalette::normalized(hex);
    }
    emit entryColorChanged(id);
}

} // namespace kestrum
