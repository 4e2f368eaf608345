#include "LibraryWindowModel.h"

#include "LibraryIndexes.h"
#include "LibraryPreparedLists.h"
#include "LibraryWordIndex.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/l10n/L10n.h"
#include "core/library/LibraryToolbarState.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PromptActionService.h"
#include "core/store/StoreReader.h"
#include "core/tags/SmartTagEngine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <memory>
#include <utility>

namespace kestrum {

namespace {

const QString languageKey = QStringLiteral("appLanguage");

} // namespace

LibraryWindowModel::LibraryWindowModel(Dependencies deps, FirstRead firstRead, QObject* parent)
    : QObject(parent)
    , m_container(deps.container)
    , m_context(deps.container.mainContext())
    , m_files(deps.files)
    , m_defaults(deps.defaults)
    , m_toolbar(deps.toolbar)
    , m_clipboard(deps.clipboard)
    , m_ownRows(deps.rows ? nullptr
                          : std::make_unique<LibraryStoreRows>(
                              m_context, [this] { return rawValue(language()); }, firstRead == FirstRead::inBackground,
                              std::function<void(const LibraryStoreRows::Change&)>()))
    , m_rows(deps.rows ? deps.rows->rows() : *m_ownRows)
    , m_indexes(deps.files)
    , m_semantic(std::move(deps.semanticSearch), [this] {
        return LibrarySemanticSearch::Sources{m_rows.records(), m_indexes.textIndex(), m_indexes.textRevisions(),
                                              m_indexes.annotationIndex()};
    })
{
    m_firstPageReader = [files = &m_files](const QString& path, const QString& language,
                                           const LibraryQueryState& state) {
        std::optional<LibraryFirstPage> page = LibraryFirstPage::read(path, language, state);
        if (page)
            page->loadContents(*files);
        return page;
    };
    connect(&m_rows, &LibraryStoreRows::rowsChanged, this, &LibraryWindowModel::onRowsChanged);
    connect(&m_semantic, &LibrarySemanticSearch::resultsChanged, this, [this] {
        recompute();
        emit semanticResultsChanged();
    });
    connect(&m_semantic, &LibrarySemanticSearch::searchEnded, this, [this] {
        if (m_semantic.pending() == 0)
            emit semanticResultsChanged();
    });
    connect(&m_container, &AppModelContainer::changed, this, &LibraryWindowModel::reload);
    connect(&m_indexes, &LibrarySearchIndexes::updated, this, [this] {
        if (!m_firstContents.isEmpty() && !m_indexes.textIndex().isEmpty())
            m_firstContents.clear();
        m_semantic.invalidate();
        // The sorted list stays: the next change of a few rows goes into it
        // instead of sorting the whole library again.
        m_listCache.searchTextsChanged();
        // Without a search the list does not depend on the texts.
        if (isSearchActive())
            recompute();
        buildWordIndex();
        emit indexesUpdated();
    });
    connect(&m_indexes, &LibrarySearchIndexes::added, this, [this] {
        m_semantic.invalidate();
        m_listCache.searchTextsAdded();
        if (isSearchActive())
            recompute();
        // A build waits for these texts (those of rows changed after it
        // began are tested on their own).
        if ((!m_listCache.hasIndex() || m_listCache.unindexedRows() > kUnindexedRowsLimit) && m_wordJobs == 0)
            buildWordIndex();
        emit indexesUpdated();
    });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(languageKey)) {
            m_toolbar.setLanguage(language());
            reload(); // the tag names change with it
        } else if (keys.contains(QStringLiteral("manualCategoriesData"))
                   || keys.contains(QStringLiteral("manualSourcesData"))) {
            m_categories.reset();
            m_sources.reset();
            emit changed();
        }
    });
    connect(&m_toolbar, &LibraryToolbarState::searchTextChanged, this, &LibraryWindowModel::onSearchTextChanged);
    connect(&m_toolbar, &LibraryToolbarState::selectedCategoryChanged, this, [this] {
        resetTextLimit();
        recompute();
    });
    connect(&m_toolbar, &LibraryToolbarState::selectedSourceChanged, this, [this] {
        resetTextLimit();
        recompute();
    });
    for (auto signal :
         {&LibraryToolbarState::categorySourceFilterChanged, &LibraryToolbarState::sourceCategoryFilterChanged,
          &LibraryToolbarState::screenshotCategoryFilterChanged, &LibraryToolbarState::screenshotSourceFilterChanged})
        connect(&m_toolbar, signal, this, &LibraryWindowModel::recompute);
    connect(&m_toolbar, &LibraryToolbarState::sortChanged, this, &LibraryWindowModel::recompute);
    if (m_ownRows && firstRead == FirstRead::now)
        m_rows.readNow();
    else if (m_rows.hasRows()) {
        // Shared rows read before this window: its lists are made after the
        // window has shown, not while it is being made.
        m_awaitingFirstRead = true;
        QTimer::singleShot(0, this, [this] { rowsChanged(); });
    }
}

void LibraryWindowModel::onRowsChanged(const LibraryStoreRows::Change& change)
{
    m_indexes.remove(change.removed);
    if (change.wholeRead || !m_shown || m_rowsChangedHidden)
        rowsChanged(change.tagStats, change.wholeRead);
    else
        rowsChangedInPlace(change);
}

void LibraryWindowModel::rowsChangedInPlace(const LibraryStoreRows::Change& change)
{
    ++m_rowsVersion;
    ++m_listGeneration;
    // Kept for the views: only the cards of these prompts change.
    constexpr qsizetype kChangesKept = 16;
    if (m_changesInPlace.size() == kChangesKept)
        m_wholeRowsVersion = m_changesInPlace.takeFirst().first;
    m_changesInPlace.append({m_rowsVersion, change.changed + change.removed});
    // Where the changed rows stand comes with the change: thousands of
    // look-ups by id stall this thread.
    const QList<qsizetype>& changed = change.changedAt;
    QList<qsizetype> retagged;
    retagged.reserve(change.retagged.size());
    for (const LibraryStoreRows::Change::Retagged& row : change.retagged)
        retagged.append(row.at);
    m_changedSinceWordBuild.reserve(m_changedSinceWordBuild.size() + change.changed.size());
    for (const QUuid& id : change.changed)
        m_changedSinceWordBuild.insert(id);
    m_listCache.rowsChanged(m_rows.records(), change.removedPositions, changed, retagged);
    const QList<LibraryRecord>& records = m_rows.records();
    // New prompts (a capture) bring texts the search indexes do not have,
    // and so do prompts whose text files were written (an editor save).
    if (m_started) {
        QSet<QUuid> before;
        for (const LibraryRecord& row : change.before)
            before.insert(row.id);
        QList<LibraryRecord> added;
        QHash<QUuid, QByteArray> annotations;
        const auto add = [&](qsizetype at) {
            const LibraryRecord& row = records[at];
            added.append(row);
            if (const auto data = m_rows.annotations().constFind(row.id); data != m_rows.annotations().cend())
                annotations.insert(row.id, *data);
        };
        for (qsizetype at : changed) {
            if (change.textsChanged || !before.contains(records[at].id))
                add(at);
        }
        // Rows whose tags alone changed keep their texts.
        if (change.textsChanged) {
            for (qsizetype at : std::as_const(retagged))
                add(at);
        }
        m_indexes.add(added, annotations, language(), records, m_rows.annotations());
    }
    // The rows as they were out of the counts, as they are in.
    for (const LibraryRecord& row : change.before)
        m_counts.add(row, -1);
    for (const LibraryStoreRows::Change::Retagged& row : change.retagged)
        m_counts.retag(records[row.at], row.tags);
    for (qsizetype at : changed)
        m_counts.add(records[at], 1);
    m_tagStats.reset();
    m_toolbarListsState.reset();
    m_categories.reset();
    m_sources.reset();
    m_semantic.invalidate();
    recompute();
    // Rows tested one by one add up: past a few thousand, index them again.
    if (m_listCache.hasIndex() && m_listCache.unindexedRows() > kUnindexedRowsLimit && m_wordJobs == 0)
        buildWordIndex();
}

void LibraryWindowModel::buildWordIndex()
{
    // Rows whose texts are still being read would be indexed without them.
    if (!m_started || !m_shown || isLoading() || m_indexes.pendingAdds() > 0)
        return;
    if (m_wordCancel)
        m_wordCancel->store(true);
    m_wordCancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = ++m_wordGeneration;
    m_changedSinceWordBuild.clear();
    ++m_wordJobs;
    // The rows built from come back with the index: while they are still
    // the rows shown, no row's place need be checked.
    using Built = std::pair<std::shared_ptr<const LibraryWordIndex>, QList<LibraryRecord>>;
    thenLater(QtConcurrent::run(backgroundPool(),
                                [records = m_rows.records(), texts = m_indexes.searchTexts(), cancel = m_wordCancel] {
                                    return Built(LibraryWordIndex::build(records, texts, cancel.get()), records);
                                }),
              this, [this, generation](const Built& built) {
                  --m_wordJobs;
                  if (generation != m_wordGeneration || !built.first)
                      return;
                  m_listCache.setIndex(
                      built.first, m_rows.records(), [this](const QUuid& id) { return m_rows.positionOf(id); },
                      m_changedSinceWordBuild, &built.second);
                  m_changedSinceWordBuild.clear();
              });
}

LibraryWindowModel::~LibraryWindowModel()
{
    if (m_wordCancel)
        m_wordCancel->store(true);
    if (m_searchCancel)
        m_searchCancel->store(true);
}

AppLanguage LibraryWindowModel::language() const
{
    return appLanguageOrEnglish(m_defaults.string(languageKey, QStringLiteral("en")));
}

bool LibraryWindowModel::isSearchActive() const
{
    return !m_toolbar.searchText().isEmpty();
}

void LibraryWindowModel::rowsChangedWholesale()
{
    ++m_rowsVersion;
    m_wholeRowsVersion = m_rowsVersion;
    m_changesInPlace.clear();
}

std::optional<QSet<QUuid>> LibraryWindowModel::rowsChangedSince(quint64 since) const
{
    if (since < m_wholeRowsVersion)
        return std::nullopt;
    QSet<QUuid> ids;
    for (const auto& [version, changed] : m_changesInPlace) {
        if (version > since)
            ids.unite(QSet<QUuid>(changed.cbegin(), changed.cend()));
    }
    return ids;
}

void LibraryWindowModel::rowsChanged(std::optional<QList<LibraryLists::Named>> tagStats, bool indexAgain)
{
    rowsChangedWholesale();
    ++m_listGeneration; // a search under way holds positions into other rows
    m_listCache.invalidate();
    m_toolbarListsState.reset();
    m_categories.reset();
    m_sources.reset();
    m_counts.reset();
    if (tagStats)
        m_counts.setTagStats(*tagStats);
    m_tagStats = std::move(tagStats);
    m_semantic.invalidate();
    ++m_wordGeneration; // a build under way is for rows that are gone
    if (!m_shown) {
        // Positions into rows that changed may point past them: none is kept.
        m_displayed.clear();
        m_rowsChangedHidden = true;
        return;
    }
    if (std::exchange(m_awaitingFirstRead, false) && indexAgain)
        prepareLists();
    else
        recompute();
    if (m_started && indexAgain)
        m_indexes.rebuild(m_rows.records(), m_rows.annotations(), language());
    buildWordIndex();
}

void LibraryWindowModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown && m_rowsChangedHidden) {
        m_rowsChangedHidden = false;
        rowsChanged();
    }
}

void LibraryWindowModel::reload()
{
    m_rows.reload();
}

void LibraryWindowModel::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_rows.startFirstRead() || m_rows.isLoading()) {
        m_awaitingFirstRead = true;
        readFirstPage();
        return; // the index builds follow the rows
    }
    m_indexes.rebuild(m_rows.records(), m_rows.annotations(), language());
    buildWordIndex();
}

std::optional<PromptItem> LibraryWindowModel::prompt(const QUuid& id) const
{
    return m_context.fetchPrompt(id);
}

QList<qsizetype> LibraryWindowModel::baseSelection() const
{
    return LibraryQuery::baseSelection(m_rows.records(),
                                       LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results()));
}

bool LibraryWindowModel::applyRowsEdit(const LibraryRowsEdit& edit, const std::optional<LibrarySelection>& selection,
                                       std::function<void()> followed)
{
    if (!selection || *selection == m_selection)
        return m_rows.applyEdit(edit, std::move(followed));
    // The new selection goes with the rows in one list: made here.
    m_selectionFollows = true;
    const bool applied = m_rows.applyEdit(edit);
    m_selectionFollows = false;
    setSelection(*selection);
    if (followed)
        followed();
    return applied;
}

void LibraryWindowModel::readFirstPage()
{
    const QString path = StoreReader::pathOf(m_context.database());
    const LibraryQueryState state = LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results());
    if (!m_firstPageReader || path.isEmpty() || !state.searchText.isEmpty())
        return;
    const quint64 generation = ++m_firstPageGeneration;
    thenLater(QtConcurrent::run(backgroundPool(),
                                [reader = m_firstPageReader, path, code = rawValue(language()), state] {
                                    return std::make_shared<std::optional<LibraryFirstPage>>(reader(path, code, state));
                                }),
              this, [this, generation](const std::shared_ptr<std::optional<LibraryFirstPage>>& page) {
                  if (generation != m_firstPageGeneration || !*page || !isLoading())
                      return;
                  const LibraryQueryState state =
                      LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results());
                  if (!LibraryPreparedLists::sameState((*page)->state, state)
                      || (*page)->language != rawValue(language()))
                      return;
                  m_firstPage = std::move(**page);
                  m_firstContents = m_firstPage->contents;
                  emit changed();
              });
}

void LibraryWindowModel::dropFirstPage()
{
    ++m_firstPageGeneration;
    m_firstPage.reset();
}

bool LibraryWindowModel::shows(const QUuid& id) const
{
    if (const LibraryFirstPage* page = firstPage())
        return page->positions.contains(id);
    return m_rows.positionOf(id).has_value();
}

void LibraryWindowModel::prepareLists()
{
    rowsChangedWholesale();
    ++m_listGeneration;
    m_preparing = true;
    m_displayed.clear(); // positions into rows that are gone
    const quint64 generation = ++m_prepareGeneration;
    const QSet<QString> manualCategories = LibraryLists::manualCategories(m_defaults);
    const QSet<QString> manualSources = LibraryLists::manualSources(m_defaults);
    // The rows are shared with the worker, never copied: a write here
    // detaches them first.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [records = m_rows.records(),
                                 state = LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results()),
                                 texts = m_indexes.searchTexts(), manualCategories, manualSources] {
                                    return std::make_shared<LibraryPreparedLists>(LibraryPreparedLists::make(
                                        records, state, texts, manualCategories, manualSources));
                                }),
              this,
              [this, generation, manualCategories, manualSources](const std::shared_ptr<LibraryPreparedLists>& lists) {
                  if (!m_preparing || generation != m_prepareGeneration)
                      return; // the rows or the query changed: made on this thread meanwhile
                  m_preparing = false;
                  dropFirstPage();
                  const LibraryQueryState state = LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results());
                  // The rows show from here on: keystrokes are answered from
                  // the word index while the file texts are still read.
                  buildWordIndex();
                  if (!LibraryPreparedLists::sameState(lists->state, state)) {
                      recompute();
                      return;
                  }
                  m_listCache = std::move(lists->cache);
                  m_displayed = std::move(lists->displayed);
                  m_displayedRows = m_rowsVersion;
                  if (!m_counts.hasLibrary()) {
                      if (!m_tagStats)
                          m_tagStats = lists->counts.tagStats();
                      m_counts = std::move(lists->counts);
                  }
                  if (manualCategories == LibraryLists::manualCategories(m_defaults))
                      m_categories = std::move(lists->categories);
                  if (manualSources == LibraryLists::manualSources(m_defaults))
                      m_sources = std::move(lists->sources);
                  setToolbarLists(state, lists->toolbar);
                  emit changed();
              });
}

void LibraryWindowModel::recompute()
{
    if (m_batch || m_selectionFollows)
        return;
    // A change while the first lists are made: made here, now.
    if (std::exchange(m_preparing, false))
        ++m_prepareGeneration;
    dropFirstPage(); // the list is made of all rows from here on
    const LibraryQueryState state = LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results());
    ++m_listGeneration;
    if (m_searchCancel)
        m_searchCancel->store(true); // its answer would be dropped
    // The list shown meanwhile must be of these rows.
    const bool shownListFits = m_displayedRows == m_rowsVersion || m_displayed.isEmpty();
    const bool large = m_rows.records().size() >= m_searchOffThreadRows;
    // Another sort or selection of a large library: sorted on a worker while
    // the list on show (of these rows) stays.
    if (m_displayedRows == m_rowsVersion && large && !m_listCache.hasBase(state)) {
        syncToolbar(state);
        sortOffThread(state);
        return;
    }
    // A search that goes through many rows, word index or not, runs on a
    // worker; one that narrows the last answer to a few rows is answered
    // here, at once.
    if (shownListFits && large && !state.searchText.isEmpty()
        && !m_listCache.searchesFewerThan(state, std::min(m_searchOffThreadRows, kNarrowHereRows))) {
        syncToolbar(state);
        recomputeOffThread(state);
        return;
    }
    m_displayed = m_listCache.displayed(m_rows.records(), state, m_indexes.searchTexts());
    m_displayedRows = m_rowsVersion;
    syncToolbar(state);
    emit changed();
}

void LibraryWindowModel::recomputeOffThread(const LibraryQueryState& state)
{
    // The shown list stays until the answer; the rows, texts and lists of
    // the cache are shared with the worker, never copied.
    ++m_searchJobs;
    m_searchCancel = std::make_shared<std::atomic<bool>>(false);
    // A copy of the list cache goes along: its sorted list without a search
    // is reused there, as on this thread, and the last answer's matches when
    // this query narrows it. It comes back with this answer's, for the next
    // keystroke to narrow.
    struct Answer {
        QList<qsizetype> displayed;
        LibraryListCache cache;
    };
    thenLater(QtConcurrent::run(backgroundPool(),
                                [records = m_rows.records(), state, texts = m_indexes.searchTexts(),
                                 cache = m_listCache, cancel = m_searchCancel]() mutable {
                                    auto answer = std::make_shared<Answer>();
                                    // A newer keystroke came before this one got a thread,
                                    // or while it searched.
                                    if (!cancel->load()) {
                                        answer->displayed = cache.displayed(records, state, texts, cancel.get());
                                        answer->cache = std::move(cache);
                                    }
                                    return answer;
                                }),
              this, [this, generation = m_listGeneration](const std::shared_ptr<Answer>& answer) {
                  --m_searchJobs;
                  // Any change of the rows, texts or state since made a new generation.
                  if (generation != m_listGeneration)
                      return;
                  m_displayed = std::move(answer->displayed);
                  m_displayedRows = m_rowsVersion;
                  m_listCache.takeSearch(std::move(answer->cache));
                  emit changed();
              });
}

void LibraryWindowModel::sortOffThread(const LibraryQueryState& state)
{
    ++m_searchJobs;
    m_searchCancel = std::make_shared<std::atomic<bool>>(false);
    thenLater(QtConcurrent::run(
                  backgroundPool(),
                  [records = m_rows.records(), state, texts = m_indexes.searchTexts(), cancel = m_searchCancel] {
                      return cancel->load() ? QList<qsizetype>() : LibraryListCache::makeBase(records, state, texts);
                  }),
              this,
              [this, generation = m_listGeneration, rows = m_rowsVersion, count = m_rows.records().size(),
               state](QList<qsizetype> base) {
                  --m_searchJobs;
                  if (generation != m_listGeneration || rows != m_rowsVersion)
                      return;
                  m_listCache.setBase(state, std::move(base), count);
                  // The search text, if any, is applied to it as for any list.
                  recompute();
              });
}

void LibraryWindowModel::syncToolbar(const LibraryQueryState& state)
{
    // The lists do not depend on the search text: a keystroke keeps them.
    if (m_toolbarListsState && LibraryListCache::sameBase(*m_toolbarListsState, state)) {
        setToolbarLists(state, std::nullopt);
        return;
    }
    if (!m_counts.countsSelectionOf(state))
        m_counts.countSelection(m_rows.records(), state);
    setToolbarLists(state, LibraryToolbarLists::make(libraryCounts(), m_rows.records(), state));
}

void LibraryWindowModel::setToolbarLists(const LibraryQueryState& state, const std::optional<LibraryToolbarLists>& lists)
{
    // The setters compare: unchanged values stay silent.
    m_toolbar.setSupportsFilters(m_selection.supportsFilters());
    m_toolbar.setToolbarSection(m_selection.toolbarSection());
    m_toolbar.setLanguage(language());
    if (!lists)
        return;
    m_toolbarListsState = state;
    m_toolbar.setCategories(lists->categories);
    m_toolbar.setSources(lists->sources);
    m_toolbar.setCategorySectionSources(lists->categorySectionSources);
    m_toolbar.setSourceSectionCategories(lists->sourceSectionCategories);
    m_toolbar.setScreenshotCategories(lists->screenshotCategories);
    m_toolbar.setScreenshotSources(lists->screenshotSources);
}

const LibraryListCounts& LibraryWindowModel::libraryCounts() const
{
    if (!m_counts.hasLibrary())
        m_counts.count(m_rows.records());
    return m_counts;
}

void LibraryWindowModel::setSelection(const LibrarySelection& selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    resetTextLimit();
    // Recomputed once below, not once per cleared filter.
    {
        m_batch = true;
        m_toolbar.setSelectedCategory(std::nullopt);
        m_toolbar.setSelectedSource(std::nullopt);
        m_toolbar.setScreenshotCategoryFilter(std::nullopt);
        m_toolbar.setScreenshotSourceFilter(std::nullopt);
        m_toolbar.setCategorySourceFilter(std::nullopt);
        m_toolbar.setSourceCategoryFilter(std::nullopt);
        m_batch = false;
    }
    if (!(selection == LibrarySelection::captureType(PromptCaptureType::screenshot)))
        setSelectedScreenshotIDs({});
    recompute();
    emit selectionChanged();
}

void LibraryWindowModel::selectTagFromTagsWindow(const QString& tag)
{
    setSelection(LibrarySelection::tag(tag));
}

void LibraryWindowModel::resetTextLimit()
{
    if (m_textLimit == pageSize)
        return;
    m_textLimit = pageSize;
    emit textLimitChanged();
}

void LibraryWindowModel::showMore()
{
    m_textLimit += pageSize;
    emit textLimitChanged();
}

void LibraryWindowModel::showAll()
{
    qsizetype texts = 0;
    for (qsizetype i : m_displayed) {
        if (std::as_const(m_rows.records())[i].captureType == PromptCaptureType::text)
            ++texts;
    }
    m_textLimit = int(texts);
    emit textLimitChanged();
}

void LibraryWindowModel::setSelectedScreenshotIDs(const QSet<QUuid>& ids)
{
    if (ids == m_selectedScreenshots)
        return;
    m_selectedScreenshots = ids;
    emit screenshotPicksChanged();
}

void LibraryWindowModel::onSearchTextChanged(const QString& text)
{
    // The word filter over the rows shows at once; this text's meaning
    // results are added when they come. Nothing here grows with the library
    // beyond that filter.
    resetTextLimit();
    m_batch = true;
    m_semantic.setQuery(text.trimmed());
    m_batch = false;
    recompute();
}

QList<LibraryLists::Named> LibraryWindowModel::categories() const
{
    if (!m_categories) {
        const QSet<QString> manual = LibraryLists::manualCategories(m_defaults);
        m_categories = libraryCounts().categories(manual);
        if (!m_categories)
            m_categories = LibraryLists::categories(m_rows.records(), manual);
    }
    return *m_categories;
}

QList<LibraryLists::Named> LibraryWindowModel::sources() const
{
    if (!m_sources) {
        const QSet<QString> manual = LibraryLists::manualSources(m_defaults);
        m_sources = libraryCounts().sources(manual);
        if (!m_sources)
            m_sources = LibraryLists::sources(m_rows.records(), manual);
    }
    return *m_sources;
}

const QList<LibraryLists::Named>& LibraryWindowModel::tagStats() const
{
    if (!m_tagStats) {
        if (m_counts.hasTags()) {
            m_tagStats = m_counts.tagStats();
        } else {
            m_tagStats = LibraryLists::tagStats(m_rows.records());
            m_counts.setTagStats(*m_tagStats);
        }
    }
    return *m_tagStats;
}

QMap<PromptCaptureType, qint64> LibraryWindowModel::captureTypeCounts() const
{
    return libraryCounts().captureTypes();
}

qint64 LibraryWindowModel::allCount() const
{
    return libraryCounts().all();
}

qint64 LibraryWindowModel::favoritesCount() const
{
    return libraryCounts().favorites();
}

qint64 LibraryWindowModel::archiveCount() const
{
    return libraryCounts().archive();
}

void LibraryWindowModel::open(const QUuid& id)
{
    if (shows(id))
        emit openPromptRequested(id);
}

void LibraryWindowModel::fail(const QString& key)
{
    emit actionFailed(L10n::text(key, language()));
}

bool LibraryWindowModel::updateOne(const QUuid& id, const std::function<void(PromptItem&)>& change)
{
    const bool ok = m_rows.write({id}, [&] {
        std::optional<PromptItem> prompt = m_context.fetchPrompt(id);
        if (!prompt)
            return false;
        change(*prompt);
        return m_context.updatePrompt(*prompt);
    });
    if (!ok)
        fail(QStringLiteral("promptChangeFailed"));
    return ok;
}

bool LibraryWindowModel::copy(const QUuid& id)
{
    std::optional<PromptItem> prompt = m_context.fetchPrompt(id);
    if (!prompt || !prompt->textFilePath || !m_files.loadText(*prompt->textFilePath))
        return false; // the title is not the prompt: say the copy failed
    QClipboard* clipboard = m_clipboard ? m_clipboard : QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    return updateOne(id, [this, clipboard](PromptItem& p) { PromptActionService::copyPrompt(p, m_files, *clipboard); });
}

bool LibraryWindowModel::toggleFavorite(const QUuid& id)
{
    return updateOne(id, [](PromptItem& p) { p.isFavorite = !p.isFavorite; });
}

bool LibraryWindowModel::toggleArchive(const QUuid& id)
{
    return updateOne(id, [](PromptItem& p) { p.isArchived = !p.isArchived; });
}

bool LibraryWindowModel::setRating(const QUuid& id, int rating)
{
    return updateOne(id, [rating](PromptItem& p) { p.rating = std::clamp(rating, 0, 5); });
}

bool LibraryWindowModel::deletePrompts(const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    // Records in one transaction, files only once it committed (a failed
    // commit leaves prompts whose files are still there).
    if (!m_rows.write(ids, [&] { return m_context.deletePrompts(ids); })) {
        fail(QStringLiteral("promptsDeleteFailed"));
        return false;
    }
    for (const QUuid& id : ids)
        m_files.deleteFiles(id);
    QSet<QUuid> picks = m_selectedScreenshots;
    for (const QUuid& id : ids)
        picks.remove(id);
    setSelectedScreenshotIDs(picks);
    // Tag records the deleted prompts leave behind, after this turn.
    // Records of no prompt are in no row.
    QTimer::singleShot(0, this, [this] {
        m_rows.write({}, [this] {
            SmartTagEngine::cleanupOrphanTags(m_context);
            return true;
        });
    });
    return true;
}

bool LibraryWindowModel::deleteSelectedScreenshots()
{
    // Every stored pick, also those the filters hide now.
    QList<QUuid> ids;
    for (const QUuid& id : std::as_const(m_selectedScreenshots)) {
        if (positionOf(id))
            ids.append(id);
    }
    if (!deletePrompts(ids))
        return false;
    setSelectedScreenshotIDs({});
    return true;
}

void LibraryWindowModel::selectTag(const QString& name, PromptCaptureType type)
{
    const LibrarySelection tag = LibrarySelection::tag(name, type);
    setSelection(m_selection == tag ? LibrarySelection::captureType(type) : tag);
}

} // namespace kestrum
