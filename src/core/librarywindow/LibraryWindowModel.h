#pragma once

#include "LibraryFirstPageRead.h"
#include "LibraryListCache.h"
#include "LibraryListCounts.h"
#include "LibraryListMaker.h"
#include "LibraryLists.h"
#include "LibraryPromptActions.h"
#include "LibraryQuery.h"
#include "LibraryRecord.h"
#include "LibraryRowKeys.h"
#include "LibraryRowsSource.h"
#include "LibrarySearchIndexes.h"
#include "LibrarySemanticSearch.h"
#include "LibrarySidebarLists.h"
#include "LibraryStoreRows.h"
#include "LibraryToolbarLists.h"
#include "LibraryWordIndexBuilds.h"
#include "core/language/SemanticSearchService.h"
#include "core/library/LibrarySelection.h"
#include "core/settings/AppLanguage.h"
#include "core/store/PromptItem.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QClipboard;

namespace kestrum {

class AppModelContainer;
class FileStorageManager;
class LibraryToolbarState;
class ModelContext;
class UserDefaults;

// The library window's state and actions, apart from its widgets: the
// rows read from the store, the sidebar selection, the search texts
// (file texts and annotations, built in the background), the meaning-search
// results, the text section's paging limit and the picked screenshots. It
// keeps the toolbar state's lists current and answers the list the window
// shows.
//
// Every prompt action is one store transaction; a failure changes nothing
// and is announced with actionFailed(). After an action only the prompts it
// wrote are read again; any other write to the store is read in the
// background while the window keeps showing the rows it has (a store that
// lives only in memory is read at once). Main thread only; with
// FirstRead::inBackground its first read of the store runs elsewhere too.
class LibraryWindowModel : public QObject {
    Q_OBJECT
public:
    // Prompts close in meaning to a query; runs off the main thread. Empty:
    // no meaning search.
    using SemanticSearch = LibrarySemanticSearch::Search;

    struct Dependencies {
        AppModelContainer& container;
        FileStorageManager& files;
        UserDefaults& defaults;
        LibraryToolbarState& toolbar;
        QClipboard* clipboard = nullptr; // null: the application's
        SemanticSearch semanticSearch;
        // The rows the windows share; null: the model reads rows of its own.
        LibraryRowsSource* rows = nullptr;
    };

    // How the library is read first (rows of its own only; shared rows are
    // read off the main thread when start() asks for them).
    enum class FirstRead {
        now, // by the constructor, on this thread
        inBackground, // by start(), off the main thread on a connection of its own
    };

    explicit LibraryWindowModel(Dependencies deps, FirstRead firstRead = FirstRead::now, QObject* parent = nullptr);
    ~LibraryWindowModel() override;

    static constexpr int pageSize = 10;
    static constexpr int kBackgroundAttempts = LibraryStoreRows::kBackgroundAttempts;
    // Rows changed since the word index was built are searched one by one;
    // past this many the index is built again.
    static constexpr qsizetype kUnindexedRowsLimit = 2000;
    // From this many rows on, a search runs off the main thread (LibraryListMaker).
    void setSearchOffThreadRows(qsizetype rows) { m_lists.setSearchOffThreadRows(rows); }

    // Runs on the worker before each whole read of the file texts (tests
    // hold the read there).
    void setBeforeTextRead(std::function<void()> before) { m_indexes.setBeforeTextRead(std::move(before)); }

    // The read start() makes off the main thread (tests wrap it).
    using Loader = LibraryStoreRows::Loader;
    void setLoader(Loader loader) { m_rows.setLoader(std::move(loader)); }
    // The read of the list's start that start() makes beside it (tests wrap
    // it; empty: none).
    using FirstPageReader = LibraryFirstPageRead::Reader;
    void setFirstPageReader(FirstPageReader reader) { m_firstPage.setReader(std::move(reader)); }
    // From construction with FirstRead::inBackground (or shared rows not yet
    // read) until that read is in: the lists are empty meanwhile and store
    // changes wait for it.
    // The lists made from that read follow it off the main thread; the
    // model counts as loading until they are in.
    bool isLoading() const { return m_rows.isLoading() || m_preparing == Preparing::loading; }
    // A write the rows do not show yet is being read in the background; the
    // rows stay as they were until it is in.
    bool isRefreshing() const { return m_rows.isRefreshing(); }

    // --- What the window shows
    const QList<LibraryRecord>& records() const { return m_rows.records(); }
    // While the first read is under way: the start of the list, read apart
    // from it (or null). Its positions index its own rows, not records().
    const LibraryFirstPage* firstPage() const
    {
        return isLoading() && m_firstPage.page() ? &*m_firstPage.page() : nullptr;
    }
    // The first page's file contents (by text file path), kept after the
    // page until the text index holds those prompts.
    const QHash<QString, PromptCardContent>& firstContents() const { return m_firstPage.contents(); }
    // Whether the prompt is among the rows shown, those of the first page included.
    bool shows(const QUuid& id) const;
    // Changes whenever the rows do.
    quint64 rowsVersion() const { return m_rowsVersion; }
    // The prompts whose rows changed in place since rows version `since`;
    // nothing when the rows changed wholesale since then (or too long ago
    // to tell), so whatever was made of them is made again.
    std::optional<QSet<QUuid>> rowsChangedSince(quint64 since) const;
    // The capture type and id of each of records() by position.
    const LibraryRowKeys& rowKeys() const { return m_rows.keys(); }
    // The whole stored prompt (for a card), read now; nothing when it is gone.
    std::optional<PromptItem> prompt(const QUuid& id) const;
    // Positions in records(), in display order.
    const QList<qsizetype>& displayed() const { return m_lists.displayed(); }
    QList<qsizetype> baseSelection() const;
    std::optional<qsizetype> positionOf(const QUuid& id) const { return m_rows.positionOf(id); }

    const LibrarySelection& selection() const { return m_selection; }
    void setSelection(const LibrarySelection& selection);
    // A tag chosen in the tags window: that tag, of any type.
    void selectTagFromTagsWindow(const QString& tag);

    int textLimit() const { return m_textLimit; }
    void showMore();
    void showAll();

    QSet<QUuid> selectedScreenshotIDs() const { return m_selectedScreenshots; }
    void setSelectedScreenshotIDs(const QSet<QUuid>& ids);

    AppLanguage language() const;
    FileStorageManager& files() const { return m_files; }
    ModelContext& context() const { return m_context; }
    AppModelContainer& container() const { return m_container; }
    const QHash<QUuid, QString>& textIndex() const { return m_indexes.textIndex(); }
    // The revision of the text file each entry of textIndex() was read from.
    const QHash<QUuid, FileRevision>& textRevisions() const { return m_indexes.textRevisions(); }
    const QHash<QUuid, QString>& annotationIndex() const { return m_indexes.annotationIndex(); }
    const QList<QUuid>& semanticResults() const { return m_semantic.results(); }
    bool isSearchActive() const;

    // Sidebar lists.
    QList<LibraryLists::Named> categories() const;
    QList<LibraryLists::Named> sources() const;
    QMap<PromptCaptureType, qint64> captureTypeCounts() const;
    qint64 favoritesCount() const;
    qint64 archiveCount() const;
    // LibraryLists::tagStats of the rows, made once per read.
    const QList<LibraryLists::Named>& tagStats() const;
    qint64 allCount() const;

    // --- Actions on prompts (ids of stored prompts)
    void open(const QUuid& id);
    // Puts the prompt's text on the clipboard and counts the use. False,
    // with nothing changed, when its text cannot be read or the save fails.
    bool copy(const QUuid& id);
    bool toggleFavorite(const QUuid& id);
    bool toggleArchive(const QUuid& id);
    bool setRating(const QUuid& id, int rating);
    // Records first, in one transaction; files only after the commit.
    bool deletePrompts(const QList<QUuid>& ids);
    bool deleteSelectedScreenshots();
    // A card's tag chip: selects that tag for the prompt's type, or goes
    // back to the type's view when that tag is already selected.
    void selectTag(const QString& name, PromptCaptureType type);

    // Follows a write to the store (called after every commit): nothing when
    // the rows already show it, else the store is read again in the
    // background. While the first read or an earlier one runs, that read is
    // checked against the store instead when it ends.
    void reload();
    // Follows a write made on another connection (LibraryStoreRows::applyEdit),
    // then selects `selection` when given: the list is made once, for the
    // new rows and the new selection together. `followed` (may be empty)
    // runs once the rows show the edit or are being read again; without a
    // new selection, rows a large edit removes may be taken out on a worker
    // before that.
    bool applyRowsEdit(const LibraryRowsEdit& edit, const std::optional<LibrarySelection>& selection = std::nullopt,
                       std::function<void()> followed = {});
    // The first showing: starts the background read, if that is how the
    // model reads first, and the index builds; later they follow changes.
    void start();
    // While hidden the window computes nothing from changed rows: the lists
    // and indexes are made again when it is shown. Shown at construction.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // Whether the first read, an index build or a meaning search is under way
    // (or waits for the typing to pause).
    bool isBusy() const
    {
        return isLoading() || isRefreshing() || m_preparing != Preparing::none
               || m_indexes.pendingBuilds() + pendingSearches() > 0 || m_wordIndex.isBuilding()
               || m_lists.isSearching();
    }
    // A list is being made off the main thread (a search or a sort); the
    // list on show is the one before until it is in.
    bool isSearching() const { return m_lists.isSearching(); }
    // The word index that answers keystrokes is built and in use.
    bool hasWordIndex() const { return m_lists.cache().hasIndex(); }
    int pendingSearches() const { return m_semantic.pending(); }

signals:
    // Anything the window draws may have changed.
    void changed();
    void selectionChanged();
    void textLimitChanged();
    void screenshotPicksChanged();
    void indexesUpdated();
    void semanticResultsChanged();
    void openPromptRequested(const QUuid& id);
    // A store write failed; nothing was changed. `message` is for the user.
    void actionFailed(const QString& message);

private:
    // After the rows changed: the lists made from them go; the indexes
    // follow when `indexAgain`. `samePositions`: the rows are the same
    // prompts in the same order as before.
    void rowsChanged(std::optional<QList<LibraryLists::Named>> tagStats = std::nullopt, bool indexAgain = true,
                     bool samePositions = false);
    void onRowsChanged(const LibraryStoreRows::Change& change);
    // A change of a few rows: what is built from them follows in place.
    void rowsChangedInPlace(const LibraryStoreRows::Change& change);
    // Builds the word index off the main thread from the rows and the
    // search texts there are so far; a whole build of texts arriving later
    // builds it again. Waits for texts of new prompts being read (their
    // arrival builds it).
    void buildWordIndex();
    // Whether a word index may be built or taken now: the window shows its
    // rows and no texts of new prompts are being read.
    bool mayIndexWords() const;
    // A whole build of the search texts came in: the word index is built
    // again if any changed; when only a few rows' did, the one there (or
    // being built) answers meanwhile, those rows tested on their own texts.
    void searchTextsUpdated();
    // Makes the lists of a whole read off the main thread. The first read
    // shows as loading meanwhile; `quietly`, the list on show stays (its
    // positions still point at the same prompts) until they are in.
    void prepareLists(bool quietly = false);
    // Reads the start of the list off the main thread while the whole read runs.
    void readFirstPage();
    void recompute();
    void syncToolbar(const LibraryQueryState& state);
    // The toolbar's flags for the selection, and its six lists made for
    // `state` when given.
    void setToolbarLists(const LibraryQueryState& state, const std::optional<LibraryToolbarLists>& lists);
    void onSearchTextChanged(const QString& text);
    void resetTextLimit();

    AppModelContainer& m_container;
    ModelContext& m_context;
    FileStorageManager& m_files;
    UserDefaults& m_defaults;
    LibraryToolbarState& m_toolbar;

    std::unique_ptr<LibraryStoreRows> m_ownRows;
    LibraryStoreRows& m_rows;

    LibrarySelection m_selection;
    int m_textLimit = pageSize;
    QSet<QUuid> m_selectedScreenshots;

    LibrarySearchIndexes m_indexes;
    LibraryListMaker m_lists;
    // The state the toolbar's lists were last made for; reset when the rows change.
    std::optional<LibraryQueryState> m_toolbarListsState;
    LibrarySidebarLists m_sidebar;
    LibrarySemanticSearch m_semantic;

    LibraryWordIndexBuilds m_wordIndex;
    LibraryFirstPageRead m_firstPage;
    LibraryPromptActions m_actions;

    bool m_started = false;
    bool m_batch = false;
    // The rows change and a selection follows in the same step.
    bool m_selectionFollows = false;
    // Bumped whenever the rows change.
    quint64 m_rowsVersion = 0;
    // The last rows version made wholesale, and the prompts of each change
    // in place since (the latest few).
    void rowsChangedWholesale();
    quint64 m_wholeRowsVersion = 0;
    QList<std::pair<quint64, QList<QUuid>>> m_changesInPlace;
    // Kept with every change of the rows, taken whole only when asked for.
    bool m_shown = true;
    // Rows changed while hidden: what is built from them follows on showing.
    bool m_rowsChangedHidden = false;
    // The first whole read is still to come (or to be shown): its lists are
    // made off the main thread. A change meanwhile makes them here instead.
    bool m_awaitingFirstRead = false;
    // Lists of a whole read being made off the main thread: shown as
    // loading, or `quietly`, the list on show staying until they are in.
    enum class Preparing { none, loading, quietly };
    Preparing m_preparing = Preparing::none;
    quint64 m_prepareGeneration = 0;
};

} // namespace kestrum
