#pragma once

#include "TagEntry.h"
#include "TagListLoader.h"
#include "TagListQuery.h"
#include "TagListSource.h"
#include "TagWriteJob.h"
#include "core/settings/AppLanguage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

class LibraryRowsSource;
class ModelContext;
class UserDefaults;

// The state of the tags window: search, order, filters, the loaded groups and
// the page shown. Every load shows the first page. The search reloads 0.25 s
// after the last change of the text; the order and the filters reload at
// once. The filters' choices and the prompts they allow come from the
// library's shared rows, followed while the model lives: it lives for one
// opening of the window. Its language is fixed when it is made. Main thread;
// the first load of startInBackground() and the writes run elsewhere.
class AllTagsModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kSearchDebounceMs = 250;
    // A load that keeps meeting writes shows its last read after this many.
    static constexpr int kBackgroundAttempts = 3;
    // From this many rows the filter choices are gathered on a worker: a
    // pass over every row is a long turn here.
    static constexpr qsizetype kFilterOptionsOffThreadRows = 20000;
    // From this many tag records a write's change is applied to the list,
    // and the list grouped again, on a worker.
    static constexpr qsizetype kEditOffThreadRecords = 20000;

    AllTagsModel(ModelContext& context, UserDefaults& defaults, LibraryRowsSource& rows, AppLanguage language,
                 QObject* parent = nullptr);

    AppLanguage language() const { return m_language; }

    const TagListQuery& query() const { return m_query; }
    const QString& searchText() const { return m_query.searchText; }
    TagSortOption sortOption() const { return m_query.sortOption; }
    const std::optional<QString>& filterSource() const { return m_query.filterSource; }
    const std::optional<QString>& filterCategory() const { return m_query.filterCategory; }
    const std::optional<QString>& filterPromptTypeRaw() const { return m_query.filterPromptTypeRaw; }
    bool hasActiveFilters() const { return m_query.hasActiveFilters(); }

    const QStringList& availableSources() const { return m_availableSources; }
    const QStringList& availableCategories() const { return m_availableCategories; }

    const QList<TagEntry>& allEntries() const { return m_allEntries; }
    // True until the first load has ended.
    bool isLoading() const { return m_isLoading; }
    bool isSearchPending() const { return m_searchTimer.isActive(); }

    int currentPage() const { return m_currentPage; }
    int totalPages() const;
    QList<TagEntry> pageEntries() const;
    QList<int> visiblePageRange() const;
    QString countText() const;

    // Asks for the library's rows, makes the filter choices, then the
    // entries, read here.
    void start();
    // The window's first showing: what start() does, read and folded off the
    // main thread on a connection of its own. A load the store was written to
    // meanwhile is read again; reloads asked for meanwhile apply to its
    // result. A store without a file is read at once, as start() does.
    void startInBackground();
    bool isReadingInBackground() const { return m_readingInBackground; }

    // The read startInBackground() runs off the main thread (tests wrap it).
    using Loader = std::function<std::optional<TagListLoad>(const TagListRequest&)>;
    void setLoader(Loader loader) { m_loader = std::move(loader); }
    void setFilterOptionsOffThreadRows(qsizetype rows) { m_filterOptionsOffThreadRows = rows; }
    void setEditOffThreadRecords(qsizetype records) { m_editOffThreadRecords = records; }
    // Gathered here from few rows, otherwise on a worker: filtersChanged()
    // follows when the choices differ.
    void loadFilterOptions();
    void loadEntries();

    void setSearchText(const QString& text);
    void setSortOption(TagSortOption option);
    void setFilterSource(const std::optional<QString>& source);
    void setFilterCategory(const std::optional<QString>& category);
    void setFilterPromptTypeRaw(const std::optional<QString>& raw);
    // Default order and no filters, first page; the search text stays.
    void clearFilters();
    // Ignored outside 0...totalPages() - 1.
    void setCurrentPage(int page);

    // Rename and delete write the store on a worker over a connection of
    // its own (a store without a file: at once, here); meanwhile the model
    // is working and starts no other. When the write committed, the colour
    // map follows, the list and the library's rows take the change in place
    // (read again off the main thread when they did not show the store just
    // before it) and the write is announced. False when nothing was started.
    bool renameTag(const TagEntry& entry, const QString& newName);
    bool deleteTag(const TagEntry& entry);
    bool isWorking() const { return m_working; }
    // Tells the other views of a write made on the worker's connection
    // (AppModelContainer::announceWrite).
    void setWriteAnnouncer(std::function<void()> announce) { m_announceWrite = std::move(announce); }
    // Does not reload: the entry's loaded colour is updated in place.
    void setTagColor(const TagEntry& entry, const QString& hex);

signals:
    // allEntries (and with it the page, now the first) or isLoading changed.
    void entriesChanged();
    // Another page of the same entries.
    void pageChanged();
    // Order, filters or their choices changed.
    void filtersChanged();
    void searchTextChanged();
    // An entry's colour was changed in place.
    void entryColorChanged(const QString& entryId);
    void workingChanged(bool working);
    // A rename or delete ended: written (`ok`) or not.
    void operationFinished(bool ok);

private:
    void applyFilterOptions(TagFilterOptions options);
    void readInBackground();
    // What a read off the main thread is asked for now: the query, the
    // prompts its filters allow.
    TagListRequest backgroundRequest();
    // Makes the list follow a committed write: here, or on a worker for a
    // large list (then shown as a background read is). False when the list
    // did not show the store just before the write.
    bool followEdit(const TagRecordsEdit& edit);
    // The list that followed a write on a worker was shown.
    void endFollowingEdit();
    // Reads the records again off the main thread; false for a store
    // without a file (read where it is asked for).
    bool startBackgroundRead();
    // Runs a write on a worker; `committed` follows on this thread when it
    // committed.
    void runWrite(TagWriteJob::Work work, std::function<void()> committed);
    static void finish(const QPointer<AllTagsModel>& self, LibraryRowsSource& rows,
                       const std::function<void()>& announce, const std::shared_ptr<TagWriteJob::Result>& result,
                       const std::function<void()>& committed);
    // The last part of a committed write: the filters and the list shown.
    void showWrite(bool listFollows);
    void onRowsChanged();
    // The prompts the query's filters allow, from the rows; null until the
    // rows are in.
    const QSet<QUuid>* allowedPrompts();
    QString rowsLanguage() const;
    void setWorking(bool working);
    void finishBackgroundRead(const std::shared_ptr<std::optional<TagListLoad>>& load);
    void showBackgroundRead(const std::shared_ptr<std::optional<TagListLoad>>& load);

    ModelContext& m_context;
    UserDefaults& m_defaults;
    LibraryRowsSource& m_rows;
    AppLanguage m_language;
    TagListSource m_source;
    TagListQuery m_query;
    QStringList m_availableSources;
    QStringList m_availableCategories;
    qsizetype m_filterOptionsOffThreadRows = kFilterOptionsOffThreadRows;
    qsizetype m_editOffThreadRecords = kEditOffThreadRecords;
    // A write's change is being applied on a worker; the write's last turn
    // came meanwhile (it ends when the list is shown); it was shown before
    // that turn.
    bool m_followingEdit = false;
    bool m_finishOnFollow = false;
    bool m_editFollowed = false;
    // The newest gathering of filter choices; older answers are dropped.
    quint64 m_filterGeneration = 0;
    QList<TagEntry> m_allEntries;
    bool m_isLoading = true;
    int m_currentPage = 0;
    QTimer m_searchTimer;
    Loader m_loader = &TagListLoader::load;
    QString m_storePath;
    TagListQuery m_requestedQuery;
    bool m_readingInBackground = false;
    int m_backgroundAttempts = 0;
    // start() reads on this thread.
    bool m_readHere = false;
    bool m_working = false;
    // A write's change is being applied: the rows' signal reloads nothing.
    bool m_applying = false;
    std::function<void()> m_announceWrite;
    // What the filters allowed at the last look at the rows.
    std::optional<TagListQuery> m_allowedQuery; // only its filters count
    QSet<QUuid> m_allowed;
};

} // namespace kestrum
