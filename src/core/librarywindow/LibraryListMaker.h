#pragma once

#include "LibraryListCache.h"
#include "LibraryQuery.h"

#include <QList>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

namespace kestrum {

class LibrarySearchIndexes;
class LibraryStoreRows;

// Makes the list the library window shows for a query: here, at once, when
// that costs little; on a worker when it goes through many rows, the list on
// show staying until the answer. Keeps the list cache that answers
// keystrokes and the list on show (positions into the rows of the version
// it was made for). Main thread only.
class LibraryListMaker : public QObject {
    Q_OBJECT
public:
    // From this many rows on, a search runs off the main thread and the
    // list changes when it is done: without the word index it tests every
    // row's texts, with it a query with white space or punctuation reads
    // the fields of every row holding its words, and meaning results are
    // merged along the whole list. A keystroke that narrows the last answer
    // tests only its matches, here when they are fewer than kNarrowHereRows
    // (testing texts costs 1-3 microseconds a row: more would stall the
    // window).
    static constexpr qsizetype kSearchOffThreadRows = 20000;
    static constexpr qsizetype kNarrowHereRows = 2000;

    LibraryListMaker(const LibraryStoreRows& rows, const LibrarySearchIndexes& indexes,
                     std::function<quint64()> rowsVersion, QObject* parent = nullptr);
    ~LibraryListMaker() override;

    void setSearchOffThreadRows(qsizetype rows) { m_searchOffThreadRows = rows; }
    // So many rows that a search or a sort of them runs on a worker.
    bool isLarge() const;

    enum class Way {
        here,
        search, // a search through many rows, on a worker
        sort, // another selection or sort of a large library, on a worker
    };
    // A new list is asked for: answers under way are dropped and a search
    // under way stops. Says how the list for `state` is made.
    Way begin(const LibraryQueryState& state);
    void makeHere(const LibraryQueryState& state);
    // searched() or sorted() follow unless a newer list is asked for first.
    void startOnWorker(Way way, const LibraryQueryState& state);

    // The rows changed or the list is made elsewhere: answers under way are
    // dropped when they come.
    void dropAnswers() { ++m_generation; }

    const QList<qsizetype>& displayed() const { return m_displayed; }
    void clearDisplayed() { m_displayed.clear(); }
    // The rows were read again as the same prompts in the same order: the
    // list on show, if it was of the rows at version `before`, is of the
    // rows as they are now.
    void keepDisplayed(quint64 before);
    // A list and its cache made elsewhere for the rows as they are.
    void take(LibraryListCache cache, QList<qsizetype> displayed);

    LibraryListCache& cache() { return m_cache; }
    const LibraryListCache& cache() const { return m_cache; }
    // A list is being made off the main thread; the list on show is the one
    // before until it is in.
    bool isSearching() const { return m_jobs > 0; }

signals:
    // A list made on a worker is on show.
    void searched();
    // The sorted list made on a worker is in the cache: the list is asked
    // for again.
    void sorted();

private:
    void search(const LibraryQueryState& state);
    void sort(const LibraryQueryState& state);

    const LibraryStoreRows& m_rows;
    const LibrarySearchIndexes& m_indexes;
    std::function<quint64()> m_rowsVersion;
    LibraryListCache m_cache;
    QList<qsizetype> m_displayed;
    // The rows version m_displayed points into.
    quint64 m_displayedRows = 0;
    qsizetype m_searchOffThreadRows = kSearchOffThreadRows;
    // Lists made off the main thread under way; an answer counts only for
    // the latest list asked for.
    int m_jobs = 0;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

} // namespace kestrum
