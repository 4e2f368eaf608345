#pragma once

#include "LibraryQuery.h"
#include "LibraryWordIndex.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrum {

// LibraryQuery::displayed with memory: the selected, filtered and sorted list
// does not depend on the search text, so a keystroke only filters it; a
// query that extends the previous one filters the previous matches; and with
// a word index the words of the query pick the rows, so a row's texts are
// read only for a query with white space or punctuation in it. Rows changed
// since the index was built are tested on their own texts. The answer is
// always the one LibraryQuery::displayed gives.
//
// invalidate() whenever the rows change wholesale or the search texts change;
// rowsChanged() after a change of a few rows.
class LibraryListCache {
public:
    // Drops everything, the word index too.
    void invalidate();
    // The search texts were made again: the word index and the matches go,
    // the selected and sorted list (which no text decides) stays.
    void searchTextsChanged();
    // The search texts of the rows at `positions` were made again: those rows
    // are tested on their own texts, the index stays for the others.
    void searchTextsChangedAt(const QList<qsizetype>& positions);
    // The index built from `records` as they are now, except the rows of
    // `changedSince` (ids), which changed after the build began. Only rows
    // no longer at the position the build found them are looked up; when
    // `records` is still the very list the build read (`builtFrom`), no row
    // is read at all. The index it replaces is freed on a worker.
    void setIndex(std::shared_ptr<const LibraryWordIndex> index, const QList<LibraryRecord>& records,
                  const std::function<std::optional<qsizetype>(const QUuid&)>& positionOf,
                  const QSet<QUuid>& changedSince, const QList<LibraryRecord>* builtFrom = nullptr);
    bool hasIndex() const { return bool(m_index); }
    // Memory for the matches of two keystrokes, `rows` each, made and
    // touched where it is called (on the worker that built an index): a
    // page new to the process costs tens of microseconds on some machines,
    // and a common first letter keeps most rows. The list on show holds one
    // keystroke's matches while the next are written, so typing takes two
    // before any memory is let go for reuse. takeMatchBuffers() keeps them
    // for the next keystrokes' matches, unless those there are larger.
    using MatchBuffers = std::array<QList<qsizetype>, 2>;
    static MatchBuffers matchBuffers(qsizetype rows);
    void takeMatchBuffers(MatchBuffers buffers);
    // Rows tested on their own texts (changed since the index was built).
    qsizetype unindexedRows() const { return m_unindexed; }

    // A few rows changed in place: `removed` are positions before the change
    // (ascending) of rows that are gone, after which the rest moved up;
    // `changed` are positions after it of rows replaced or added;
    // `retagged` those of rows whose tags alone changed (their sort keys
    // stand, so the list changes only where a row joins or leaves it).
    void rowsChanged(const QList<LibraryRecord>& records, const QList<qsizetype>& removed,
                     const QList<qsizetype>& changed, const QList<qsizetype>& retagged = {});

    // Search texts of rows changed in place came in (those rows are tested
    // on their own texts): the last matches no longer narrow the next query.
    void searchTextsAdded() { m_searchValid = false; }

    // How many rows displayed() tests for `state` when its query narrows the
    // last one answered (so only that one's matches are tested); nothing
    // when it searches the whole list.
    std::optional<qsizetype> narrowedRows(const LibraryQueryState& state) const;
    // Whether displayed() for `state` goes through fewer than `rows` rows:
    // no search, the last answer again, a query of one word with the word
    // index missing fewer rows, or a query that narrows an answer of fewer
    // matches. Meaning results join the matches along the whole
    // selected list, so with them that list counts.
    bool searchesFewerThan(const LibraryQueryState& state, qsizetype rows) const;
    // Takes the list and the matches from a copy of this cache that answered
    // displayed() elsewhere (a worker) for the same rows, texts and state.
    void takeSearch(LibraryListCache&& answered);

    // Once `cancel` is set, a search through rows stops: the answer is empty
    // and nothing of it is kept.
    QList<qsizetype> displayed(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                               const LibrarySearchTexts& texts, const std::atomic<bool>* cancel = nullptr);

    // Whether the selected and sorted list for `state` is at hand, so that
    // displayed() only filters it.
    bool hasBase(const LibraryQueryState& state) const { return m_baseValid && sameBase(m_baseState, state); }
    // That list, made anywhere (a worker) and handed in for `records` as
    // they still are.
    static QList<qsizetype> makeBase(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                     const LibrarySearchTexts& texts);
    void setBase(const LibraryQueryState& state, QList<qsizetype> base, qsizetype rows);

    // Whether `a` and `b` select, filter and sort alike (search text and
    // meaning results aside).
    static bool sameBase(const LibraryQueryState& a, const LibraryQueryState& b);

private:
    // Lets the word index go on a worker: tens of megabytes in many blocks
    // hold this thread for tens of milliseconds to free.
    void releaseIndex();
    // `state` with no search text and no meaning results: what a base is of.
    static LibraryQueryState withoutSearch(LibraryQueryState state);

    // The candidates whose slot passes `test` (a read of the index only);
    // rows not in the index are tested on their texts. `bitsOnly`: the test
    // reads a few bits, not the row's fields.
    template<typename SlotTest>
    std::optional<QList<qsizetype>> indexedMatches(const QList<LibraryRecord>& records,
                                                   const QList<qsizetype>& candidates, const QString& q,
                                                   const LibrarySearchTexts& texts, const std::atomic<bool>* cancel,
                                                   bool bitsOnly, const SlotTest& test);
    // A kept list that no answer on show holds any more, emptied, with room
    // for `n` matches; nothing when none has.
    std::optional<QList<qsizetype>> spareWithRoom(qsizetype n);
    // Keeps `buffer` for later matches: in a free place, else over one still
    // shared or, failing that, over a smaller one.
    void keepSpare(QList<qsizetype> buffer);
    // Nothing when `cancel` was set meanwhile.
    std::optional<QList<qsizetype>> matching(const QList<LibraryRecord>& records, const QList<qsizetype>& candidates,
                                             const QString& query, const LibrarySearchTexts& texts,
                                             const std::atomic<bool>* cancel);
    quint32 nextStamp();

    bool m_baseValid = false;
    LibraryQueryState m_baseState;
    QList<qsizetype> m_base; // sorted, no search applied
    // How many rows there were when the base was last made or changed: rows
    // past them are new.
    qsizetype m_baseRows = 0;
    // The base's other buffer: a change of rows writes the new base here,
    // reusing the memory of the one before (no fresh allocation per change).
    QList<qsizetype> m_spare;

    bool m_searchValid = false;
    QString m_lastQuery; // search form
    QList<qsizetype> m_lastMatches; // word matches, in m_base order
    // The matches before the last (or memory made for them): once no list
    // on show holds one, the next matches are written into its memory.
    MatchBuffers m_spareMatches;

    std::shared_ptr<const LibraryWordIndex> m_index;
    // By row position; -1: test the row itself. Shared with the copy a
    // worker searches, not copied for it.
    QList<qint32> m_slotOf;
    qsizetype m_unindexed = 0;
    // A search's working memory, by slot: a copy of the cache starts with
    // none (a worker makes its own), so handing the cache over copies no
    // list of the library's size.
    struct Marks {
        Marks() = default;
        Marks(const Marks&) { }
        Marks& operator=(const Marks&) { return *this; }
        Marks(Marks&&) = default;
        Marks& operator=(Marks&&) = default;
        std::vector<quint32> bySlot;
        quint32 stamp = 0;
    };
    Marks m_marks;
    // The words of each piece of the last query, to narrow the next one's.
    QList<std::pair<QString, std::vector<quint32>>> m_pieceWords;
};

} // namespace kestrum
