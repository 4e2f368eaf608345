#include "LibraryWindowModel.h"

#include "LibraryIndexes.h"
#include "LibraryPreparedLists.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/l10n/L10n.h"
#include "core/library/LibraryToolbarState.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/StoreReader.h"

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
    , m_ownRows(deps.rows ? nullptr
                          : std::make_unique<LibraryStoreRows>(
                              m_context, [this] { return rawValue(language()); }, firstRead == FirstRead::inBackground,
                              std::function<void(const LibraryStoreRows::Change&)>()))
    , m_rows(deps.rows ? deps.rows->rows() : *m_ownRows)
    , m_indexes(deps.files)
    , m_lists(m_rows, m_indexes, [this] { return m_rowsVersion; })
    , m_sidebar(m_rows, deps.defaults)
    , m_semantic(std::move(deps.semanticSearch),
                 [this] {
                     return LibrarySemanticSearch::Sources{m_rows.records(), m_indexes.textIndex(),
                                                           m_indexes.textRevisions(), m_indexes.annotationIndex()};
                 })
    , m_wordIndex(m_rows, m_indexes, m_lists.cache())
    , m_firstPage(deps.files)
    , m_actions(m_rows, m_context, deps.files, deps.clipboard)
{
    connect(&m_rows, &LibraryStoreRows::rowsChanged, this, &LibraryWindowModel::onRowsChanged);
    connect(&m_firstPage, &LibraryFirstPageRead::read, this, &LibraryWindowModel::changed);
    connect(&m_actions, &LibraryPromptActions::failed, this,
            [this](const QString& key) { emit actionFailed(L10n::text(key, language())); });
    connect(&m_lists, &LibraryListMaker::searched, this, &LibraryWindowModel::changed);
    connect(&m_lists, &LibraryListMaker::sorted, this, &LibraryWindowModel::recompute);
    connect(&m_semantic, &LibrarySemanticSearch::resultsChanged, this, [this] {
        recompute();
        emit semanticResultsChanged();
    });
    connect(&m_semantic, &LibrarySemanticSearch::searchEnded, this, [this] {
        if (m_semantic.pending() == 0)
            emit semanticResultsChanged();
    });
    connect(&m_container, &AppModelContainer::changed, this, &LibraryWindowModel::reload);
    // Wanted while the window shows (it builds one itself then).
    m_indexes.setIndexWordsWithTexts(m_shown);
    connect(&m_indexes, &LibrarySearchIndexes::updated, this, [this] {
        if (!m_indexes.textIndex().isEmpty())
            m_firstPage.dropContents();
        m_semantic.invalidate();
        // The sorted list stays: the next change of a few rows goes into it
        // instead of sorting the whole library again.
        searchTextsUpdated();
        // Without a search the list does not depend on the texts.
        if (isSearchActive())
            recompute();
        emit indexesUpdated();
    });
    connect(&m_indexes, &LibrarySearchIndexes::added, this, [this] {
        m_semantic.invalidate();
        m_lists.cache().searchTextsAdded();
        if (isSearchActive())
            recompute();
        // A build waits for these texts (those of rows changed after it
        // began are tested on their own).
        if ((!m_lists.cache().hasIndex() || m_lists.cache().unindexedRows() > kUnindexedRowsLimit)
            && !m_wordIndex.isBuilding())
            buildWordIndex();
        emit indexesUpdated();
    });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(languageKey)) {
            m_toolbar.setLanguage(language());
            reload(); // the tag names change with it
        } else if (keys.contains(QStringLiteral("manualCategoriesData"))
                   || keys.contains(QStringLiteral("manualSourcesData"))) {
            m_sidebar.manualListsChanged();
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
        rowsChanged(change.tagStats, change.wholeRead, change.wholeRead && change.samePositions);
    else
        rowsChangedInPlace(change);
}

void LibraryWindowModel::rowsChangedInPlace(const LibraryStoreRows::Change& change)
{
    ++m_rowsVersion;
    m_lists.dropAnswers();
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
    m_wordIndex.rowsChanged(change.changed);
    m_lists.cache().rowsChanged(m_rows.records(), change.removedPositions, changed, retagged);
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
    m_sidebar.rowsChanged(change);
    m_toolbarListsState.reset();
    m_semantic.invalidate();
    recompute();
    // Rows tested one by one add up: past a few thousand, index them again.
    if (m_lists.cache().hasIndex() && m_lists.cache().unindexedRows() > kUnindexedRowsLimit
        && !m_wordIndex.isBuilding())
        buildWordIndex();
}

bool LibraryWindowModel::mayIndexWords() const
{
    // Rows whose texts are still being read would be indexed without them.
    return m_started && m_shown && !isLoading() && m_indexes.pendingAdds() == 0;
}

void LibraryWindowModel::buildWordIndex()
{
    if (mayIndexWords())
        m_wordIndex.start();
}

void LibraryWindowModel::searchTextsUpdated()
{
    // Texts that came with a word index of them replace the index there
    // at once: no keystroke goes through every row meanwhile.
    if (const auto& built = m_indexes.wordIndexOfLastUpdate();
        built && mayIndexWords() && built->records.isSharedWith(m_rows.records())) {
        m_wordIndex.install(built->index, built->records, built->changedSince, built->matchBuffers);
        return;
    }
    LibraryListCache& cache = m_lists.cache();
    const std::optional<QList<QUuid>>& changed = m_indexes.changedByLastUpdate();
    const bool indexed = cache.hasIndex() || m_wordIndex.isBuilding();
    if (indexed && changed && changed->isEmpty())
        return; // the index there, or the one being built, is of these texts
    // A few rows' texts changed (a tenth of the rows at most): those rows are
    // tested on their own texts, in the index there as in the one being
    // built, and the index there answers for the others until the next one
    // is in. Dropped, it left every keystroke until then (half a second at
    // 100,000 prompts) going through every row.
    if (indexed && LibrarySearchIndexes::fewChanged(changed, m_rows.records().size())) {
        if (cache.hasIndex()) {
            QList<qsizetype> positions;
            positions.reserve(changed->size());
            for (const QUuid& id : *changed) {
                if (const std::optional<qsizetype> at = m_rows.positionOf(id))
                    positions.append(*at);
            }
            cache.searchTextsChangedAt(positions);
        }
        m_wordIndex.rowsChanged(*changed);
        if (!m_wordIndex.isBuilding())
            buildWordIndex();
        return;
    }
    cache.searchTextsChanged();
    buildWordIndex();
}

LibraryWindowModel::~LibraryWindowModel() = default;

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

void LibraryWindowModel::rowsChanged(std::optional<QList<LibraryLists::Named>> tagStats, bool indexAgain,
                                     bool samePositions)
{
    const quint64 rowsBefore = m_rowsVersion;
    rowsChangedWholesale();
    m_lists.dropAnswers(); // a search under way holds positions into other rows
    m_lists.cache().invalidate();
    m_toolbarListsState.reset();
    m_sidebar.reset(std::move(tagStats));
    m_semantic.invalidate();
    m_wordIndex.drop();
    if (!m_shown) {
        // Positions into rows that changed may point past them: none is
        // kept, nor are lists still being made of the rows before. A first
        // read still shows as loading; its lists are made on showing.
        m_lists.clearDisplayed();
        if (m_preparing != Preparing::none)
            ++m_prepareGeneration;
        if (m_preparing == Preparing::quietly)
            m_preparing = Preparing::none;
        m_rowsChangedHidden = true;
        return;
    }
    const bool loading = m_preparing == Preparing::loading;
    if (std::exchange(m_awaitingFirstRead, false) && indexAgain) {
        prepareLists();
    } else if (indexAgain && m_lists.isLarge() && (loading || samePositions)) {
        // Another whole read of a large library (other connections wrote):
        // sorting and counting every row here would hold the window. The
        // list on show stays meanwhile, as the same prompts are where they were.
        if (!loading)
            m_lists.keepDisplayed(rowsBefore);
        prepareLists(!loading);
    } else {
        recompute();
    }
    if (m_started && indexAgain)
        m_indexes.rebuild(m_rows.records(), m_rows.annotations(), language());
    buildWordIndex();
}

void LibraryWindowModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_indexes.setIndexWordsWithTexts(shown);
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
    if (path.isEmpty() || !state.searchText.isEmpty())
        return;
    m_firstPage.start(path, rawValue(language()), state, [this](const LibraryFirstPage& page) {
        return isLoading()
               && LibraryPreparedLists::sameState(page.state,
                                                  LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results()))
               && page.language == rawValue(language());
    });
}

bool LibraryWindowModel::shows(const QUuid& id) const
{
    if (const LibraryFirstPage* page = firstPage())
        return page->positions.contains(id);
    return m_rows.positionOf(id).has_value();
}

void LibraryWindowModel::prepareLists(bool quietly)
{
    if (!quietly) {
        rowsChangedWholesale();
        m_lists.clearDisplayed(); // positions into rows that are gone
    }
    m_lists.dropAnswers();
    m_preparing = quietly ? Preparing::quietly : Preparing::loading;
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
                  if (m_preparing == Preparing::none || generation != m_prepareGeneration)
                      return; // the rows or the query changed: made on this thread meanwhile
                  const bool quietly = std::exchange(m_preparing, Preparing::none) == Preparing::quietly;
                  m_firstPage.drop();
                  const LibraryQueryState state = LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results());
                  // The rows show from here on: keystrokes are answered from
                  // the word index while the file texts are still read.
                  if (!quietly)
                      buildWordIndex();
                  if (!LibraryPreparedLists::sameState(lists->state, state)) {
                      recompute();
                      return;
                  }
                  m_lists.take(std::move(lists->cache), std::move(lists->displayed));
                  // Lists made on a worker come without the word index: one
                  // built meanwhile for these rows went with the cache it was in.
                  if (!m_lists.cache().hasIndex() && !m_wordIndex.isBuilding())
                      buildWordIndex();
                  m_sidebar.take(*lists, manualCategories, manualSources);
                  setToolbarLists(state, lists->toolbar);
                  emit changed();
              });
}

void LibraryWindowModel::recompute()
{
    if (m_batch || m_selectionFollows)
        return;
    // A change while the first lists are made: made here, now.
    if (std::exchange(m_preparing, Preparing::none) != Preparing::none)
        ++m_prepareGeneration;
    m_firstPage.drop(); // the list is made of all rows from here on
    const LibraryQueryState state = LibraryQueryState::from(m_toolbar, m_selection, m_semantic.results());
    const LibraryListMaker::Way way = m_lists.begin(state);
    if (way != LibraryListMaker::Way::here) {
        syncToolbar(state);
        m_lists.startOnWorker(way, state);
        return;
    }
    m_lists.makeHere(state);
    syncToolbar(state);
    emit changed();
}

void LibraryWindowModel::syncToolbar(const LibraryQueryState& state)
{
    // The lists do not depend on the search text: a keystroke keeps them.
    if (m_toolbarListsState && LibraryListCache::sameBase(*m_toolbarListsState, state)) {
        setToolbarLists(state, std::nullopt);
        return;
    }
    LibraryListCounts& counts = m_sidebar.counts();
    if (!counts.countsSelectionOf(state))
        counts.countSelection(m_rows.records(), state);
    setToolbarLists(state, LibraryToolbarLists::make(counts, m_rows.records(), state));
}

void LibraryWindowModel::setToolbarLists(const LibraryQueryState& state,
                                         const std::optional<LibraryToolbarLists>& lists)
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
    for (qsizetype i : m_lists.displayed()) {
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
    return m_sidebar.categories();
}

QList<LibraryLists::Named> LibraryWindowModel::sources() const
{
    return m_sidebar.sources();
}

const QList<LibraryLists::Named>& LibraryWindowModel::tagStats() const
{
    return m_sidebar.tagStats();
}

QMap<PromptCaptureType, qint64> LibraryWindowModel::captureTypeCounts() const
{
    return m_sidebar.counts().captureTypes();
}

qint64 LibraryWindowModel::allCount() const
{
    return m_sidebar.counts().all();
}

qint64 LibraryWindowModel::favoritesCount() const
{
    return m_sidebar.counts().favorites();
}

qint64 LibraryWindowModel::archiveCount() const
{
    return m_sidebar.counts().archive();
}

void LibraryWindowModel::open(const QUuid& id)
{
    if (shows(id))
        emit openPromptRequested(id);
}

bool LibraryWindowModel::copy(const QUuid& id)
{
    return m_actions.copy(id);
}

bool LibraryWindowModel::toggleFavorite(const QUuid& id)
{
    return m_actions.toggleFavorite(id);
}

bool LibraryWindowModel::toggleArchive(const QUuid& id)
{
    return m_actions.toggleArchive(id);
}

bool LibraryWindowModel::setRating(const QUuid& id, int rating)
{
    return m_actions.setRating(id, rating);
}

bool LibraryWindowModel::deletePrompts(const QList<QUuid>& ids)
{
    if (ids.isEmpty())
        return true;
    if (!m_actions.deletePrompts(ids))
        return false;
    QSet<QUuid> picks = m_selectedScreenshots;
    for (const QUuid& id : ids)
        picks.remove(id);
    setSelectedScreenshotIDs(picks);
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
