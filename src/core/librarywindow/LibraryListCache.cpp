#include "LibraryListCache.h"

#include "KeptPositions.h"
#include "LibraryText.h"
#include "LibraryWordIndex.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ParallelFilter.h"

#include <QSet>
#include <QStringMatcher>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace kestrum {
namespace {

bool sameOptional(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

PromptSortKey keyOf(const LibraryRecord& r)
{
    return PromptSortKey{r.createdAt, int(r.rating), r.clickCount};
}

} // namespace

void LibraryListCache::invalidate()
{
    m_baseValid = false;
    searchTextsChanged();
}

void LibraryListCache::searchTextsChanged()
{
    m_searchValid = false;
    releaseIndex();
    m_slotOf.clear();
    m_unindexed = 0;
    m_marks.bySlot.clear();
    m_pieceWords.clear();
}

void LibraryListCache::searchTextsChangedAt(const QList<qsizetype>& positions)
{
    m_searchValid = false;
    if (!m_index)
        return;
    for (qsizetype p : positions) {
        if (p >= 0 && p < m_slotOf.size() && m_slotOf[p] >= 0) {
            m_slotOf[p] = -1;
            ++m_unindexed;
        }
    }
}

LibraryListCache::MatchBuffers LibraryListCache::matchBuffers(qsizetype rows)
{
    MatchBuffers buffers;
    for (QList<qsizetype>& buffer : buffers) {
        buffer.resize(rows);
        buffer.clear(); // the room stays, its pages written once
    }
    return buffers;
}

void LibraryListCache::takeMatchBuffers(MatchBuffers buffers)
{
    for (QList<qsizetype>& buffer : buffers)
        keepSpare(std::move(buffer));
}

void LibraryListCache::keepSpare(QList<qsizetype> buffer)
{
    // What a kept list is worth: a free place nothing, one still shared
    // with a list on show little, any other its room.
    const auto worth = [](const QList<qsizetype>& spare) -> qsizetype {
        if (spare.capacity() == 0)
            return -2;
        return spare.isDetached() ? spare.capacity() : -1;
    };
    QList<qsizetype>& least =
        worth(m_spareMatches[0]) <= worth(m_spareMatches[1]) ? m_spareMatches[0] : m_spareMatches[1];
    if (buffer.capacity() > 0 && worth(least) < buffer.capacity())
        least = std::move(buffer);
}

std::optional<QList<qsizetype>> LibraryListCache::spareWithRoom(qsizetype n)
{
    for (QList<qsizetype>& spare : m_spareMatches) {
        if (spare.isDetached() && spare.capacity() >= n) {
            QList<qsizetype> kept = std::exchange(spare, {});
            kept.clear(); // its room stays
            return kept;
        }
    }
    return std::nullopt;
}

void LibraryListCache::releaseIndex()
{
    if (m_index)
        releaseInBackground(std::exchange(m_index, nullptr));
}

bool LibraryListCache::sameBase(const LibraryQueryState& a, const LibraryQueryState& b)
{
    return a.selection == b.selection && a.sort == b.sort && sameOptional(a.selectedCategory, b.selectedCategory)
        && sameOptional(a.selectedSource, b.selectedSource)
        && sameOptional(a.categorySourceFilter, b.categorySourceFilter)
        && sameOptional(a.sourceCategoryFilter, b.sourceCategoryFilter)
        && sameOptional(a.screenshotCategoryFilter, b.screenshotCategoryFilter)
        && sameOptional(a.screenshotSourceFilter, b.screenshotSourceFilter);
}

void LibraryListCache::setIndex(std::shared_ptr<const LibraryWordIndex> index, const QList<LibraryRecord>& records,
                                const std::function<std::optional<qsizetype>(const QUuid&)>& positionOf,
                                const QSet<QUuid>& changedSince, const QList<LibraryRecord>* builtFrom)
{
    releaseIndex();
    m_index = std::move(index);
    m_searchValid = false;
    m_pieceWords.clear();
    m_slotOf.fill(-1, records.size());
    m_marks.bySlot.assign(size_t(m_index ? m_index->slotCount() : 0), 0);
    m_marks.stamp = 0;
    if (!m_index) {
        m_unindexed = records.size();
        return;
    }
    m_unindexed = records.size();
    const bool changed = !changedSince.isEmpty();
    if (builtFrom && builtFrom->isSharedWith(records) && records.size() == m_index->slotCount()) {
        // Slot i is row i: a read of every row here is a long turn at 100,000.
        qint32* slotAt = m_slotOf.data();
        for (qsizetype slot = 0; slot < m_index->slotCount(); ++slot) {
            if (changed && changedSince.contains(m_index->idAt(slot)))
                continue;
            slotAt[slot] = qint32(slot);
            --m_unindexed;
        }
        return;
    }
    for (qsizetype slot = 0; slot < m_index->slotCount(); ++slot) {
        const QUuid id = m_index->idAt(slot);
        if (changed && changedSince.contains(id))
            continue;
        // Rows still where the build found them (nearly always all of them)
        // need no look-up: a look-up per row of 100,000 is a long turn.
        const std::optional<qsizetype> at =
            slot < records.size() && records[slot].id == id ? std::optional<qsizetype>(slot) : positionOf(id);
        if (!at)
            continue;
        m_slotOf[*at] = qint32(slot);
        --m_unindexed;
    }
}

void LibraryListCache::rowsChanged(const QList<LibraryRecord>& records, const QList<qsizetype>& removed,
                                   const QList<qsizetype>& changedRows, const QList<qsizetype>& retagged)
{
    // A retagged row with the same place in the list as before stays where
    // it is; one that joins or leaves the list (a tag selection) changes as
    // a replaced row does. Known only while no row moved.
    QList<qsizetype> movedRows;
    const bool retagInPlace = m_baseValid && removed.isEmpty() && !retagged.isEmpty();
    if (retagInPlace) {
        std::vector<char> inBase(size_t(records.size()), 0);
        for (qsizetype p : std::as_const(m_base))
            inBase[size_t(p)] = 1;
        for (qsizetype p : retagged) {
            if (p >= m_baseRows || bool(inBase[size_t(p)]) != LibraryQuery::listed(records[p], m_baseState))
                movedRows.append(p);
        }
    }
    const QList<qsizetype>& changed =
        retagged.isEmpty() ? changedRows : changedRows + (retagInPlace ? movedRows : retagged);
    // Work here is a pass over positions and a binary search per changed
    // row, never a comparison of every row: a rename of one prompt at
    // 100,000 rows must not cost a sort key per row.
    m_searchValid = false;
    // Every later row moved up by the removed rows before it.
    const auto moved = [&removed](qsizetype old) -> qsizetype {
        const auto at = std::lower_bound(removed.cbegin(), removed.cend(), old);
        if (at != removed.cend() && *at == old)
            return -1;
        return old - (at - removed.cbegin());
    };
    if (m_index) {
        if (!removed.isEmpty()) {
            // In place, walking the old positions in order.
            qint32* slotAt = m_slotOf.data();
            m_slotOf.resize(forEachKeptPosition(m_slotOf.size(), removed,
                                                [slotAt](qsizetype old, qsizetype now) { slotAt[now] = slotAt[old]; }));
        }
        m_slotOf.resize(records.size(), -1);
        for (qsizetype p : changed)
            m_slotOf[p] = -1;
        // Their tags are indexed words.
        for (qsizetype p : retagged)
            m_slotOf[p] = -1;
    }
    if (m_baseValid && (!removed.isEmpty() || !changed.isEmpty())) {
        std::vector<qsizetype> changedAt(changed.cbegin(), changed.cend());
        std::sort(changedAt.begin(), changedAt.end());
        changedAt.erase(std::unique(changedAt.begin(), changedAt.end()), changedAt.end());
        const auto isChanged = [&changedAt](qsizetype p) {
            return std::binary_search(changedAt.cbegin(), changedAt.cend(), p);
        };
        // The base is ordered by the sort and then by position, as a stable
        // sort leaves it.
        const PromptSort sort = m_baseState.sort;
        const auto before = [&](qsizetype a, qsizetype b) {
            const PromptSortKey ka = keyOf(records[a]);
            const PromptSortKey kb = keyOf(records[b]);
            if (comesBefore(sort, ka, kb))
                return true;
            return !comesBefore(sort, kb, ka) && a < b;
        };
        QList<qsizetype> listed;
        for (qsizetype p : changedAt) {
            if (LibraryQuery::listed(records[p], m_baseState))
                listed.append(p);
        }
        std::sort(listed.begin(), listed.end(), before);
        // Made in the spare list: the base is usually shared with the list
        // on show, and a write to it would copy it whole first.
        QList<qsizetype>& out = m_spare;
        out.clear();
        out.reserve(m_base.size() + listed.size());
        // Rows added after the base was made (a capture) are in no place in
        // it: it is taken as it is, in one copy, not row by row.
        const bool onlyAdded = removed.isEmpty() && (changedAt.empty() || changedAt.front() >= m_baseRows);
        if (onlyAdded) {
            out.append(m_base.cbegin(), m_base.cend());
        } else {
            for (qsizetype old : std::as_const(m_base)) {
                const qsizetype now = removed.isEmpty() ? old : moved(old);
                if (now >= 0 && !isChanged(now))
                    out.append(now);
            }
        }
        // The changed rows into their places from the back, each found by a
        // binary search, the rows after it moved up once per insertion.
        qsizetype end = out.size();
        out.resize(end + listed.size());
        for (qsizetype j = listed.size() - 1; j >= 0; --j) {
            const qsizetype at = std::lower_bound(out.begin(), out.begin() + end, listed[j], before) - out.begin();
            std::move_backward(out.begin() + at, out.begin() + end, out.begin() + end + j + 1);
            out[at + j] = listed[j];
            end = at;
        }
        std::swap(m_base, m_spare);
    }
    m_baseRows = records.size();
    m_unindexed = m_index ? qsizetype(std::count(m_slotOf.cbegin(), m_slotOf.cend(), -1)) : records.size();
}

std::optional<qsizetype> LibraryListCache::narrowedRows(const LibraryQueryState& state) const
{
    if (!m_searchValid || !hasBase(state))
        return std::nullopt;
    const QString q = LibraryText::searchForm(state.searchText);
    if (q.isEmpty() || !q.contains(m_lastQuery))
        return std::nullopt;
    return m_lastMatches.size();
}

bool LibraryListCache::searchesFewerThan(const LibraryQueryState& state, qsizetype rows) const
{
    if (!hasBase(state))
        return false;
    if (state.searchText.isEmpty())
        return true;
    if (!state.semanticResults.isEmpty() && m_base.size() >= rows)
        return false;
    const QString q = LibraryText::searchForm(state.searchText);
    if (q.isEmpty())
        return false;
    if (m_searchValid && q == m_lastQuery)
        return true;
    // A query of one word is answered from the index's marks alone: only
    // the rows it does not hold are tested on their texts.
    if (m_index && m_unindexed < rows) {
        const QList<QStringView> pieces = LibraryWordIndex::pieces(q);
        if (pieces.size() == 1 && pieces.first().size() == q.size())
            return true;
    }
    const std::optional<qsizetype> narrowed = narrowedRows(state);
    return (narrowed ? *narrowed : m_base.size()) < rows;
}

void LibraryListCache::takeSearch(LibraryListCache&& answered)
{
    if (!answered.m_searchValid || !answered.m_baseValid)
        return;
    // The matches are in the order of the answer's base: a base of this
    // cache for the same state is the same list, else the answer's is taken.
    if (!hasBase(answered.m_baseState))
        setBase(answered.m_baseState, std::move(answered.m_base), answered.m_baseRows);
    m_lastQuery = std::move(answered.m_lastQuery);
    m_lastMatches = std::move(answered.m_lastMatches);
    m_searchValid = true;
    // Word numbers of another index mean other words.
    if (answered.m_index == m_index)
        m_pieceWords = std::move(answered.m_pieceWords);
    else
        m_pieceWords.clear();
}

quint32 LibraryListCache::nextStamp()
{
    // A copy of the cache starts without marks.
    if (m_marks.bySlot.size() != size_t(m_index->slotCount())) {
        m_marks.bySlot.assign(size_t(m_index->slotCount()), 0);
        m_marks.stamp = 0;
    }
    if (++m_marks.stamp == 0) {
        std::fill(m_marks.bySlot.begin(), m_marks.bySlot.end(), 0);
        m_marks.stamp = 1;
    }
    return m_marks.stamp;
}

template<typename SlotTest>
std::optional<QList<qsizetype>>
LibraryListCache::indexedMatches(const QList<LibraryRecord>& records, const QList<qsizetype>& candidates,
                                 const QString& q, const LibrarySearchTexts& texts, const std::atomic<bool>* cancel,
                                 bool bitsOnly, const SlotTest& test)
{
    const auto keep = [&](qsizetype i) {
        const qint32 slot = std::as_const(m_slotOf)[i];
        return slot < 0 ? LibraryQuery::matches(records[i], q, texts) : test(slot);
    };
    // A test of a few bits per row: one pass here is quicker than waking
    // threads and joining their parts, unless many rows must be read on
    // their texts (a few new or changed rows are).
    constexpr qsizetype kFewUnindexed = 256;
    if (!bitsOnly || m_unindexed >= kFewUnindexed) {
        // Rows are tested on several threads: each test only reads.
        return filterInParallel(candidates, keep, cancel);
    }
    if (std::optional<QList<qsizetype>> room = spareWithRoom(candidates.size())) {
        // Memory written before with room for every candidate: one pass
        // writes each one and moves on past those kept.
        QList<qsizetype> kept = std::move(*room);
        kept.resize(candidates.size());
        qsizetype* out = kept.data();
        qsizetype n = 0;
        for (qsizetype k = 0; k < candidates.size(); ++k) {
            if (cancel && (k & 4095) == 0 && cancel->load()) {
                keepSpare(std::move(kept));
                return std::nullopt;
            }
            const qsizetype candidate = candidates[k];
            out[n] = candidate;
            n += keep(candidate) ? 1 : 0;
        }
        kept.resize(n);
        return kept;
    }
    // Counted first, then written into a list of that size: room for every
    // candidate, cut down after, touched twice the memory, and memory new to
    // the process is dear (a common first letter keeps 60,000 rows).
    qsizetype n = 0;
    for (qsizetype k = 0; k < candidates.size(); ++k) {
        if (cancel && (k & 4095) == 0 && cancel->load())
            return std::nullopt;
        n += keep(candidates[k]) ? 1 : 0;
    }
    QList<qsizetype> kept = spareWithRoom(n).value_or(QList<qsizetype>());
    kept.reserve(n);
    for (const qsizetype candidate : candidates) {
        if (keep(candidate))
            kept.append(candidate);
    }
    return kept;
}

std::optional<QList<qsizetype>> LibraryListCache::matching(const QList<LibraryRecord>& records,
                                                           const QList<qsizetype>& candidates, const QString& q,
                                                           const LibrarySearchTexts& texts,
                                                           const std::atomic<bool>* cancel)
{
    const QList<QStringView> pieces = m_index ? LibraryWordIndex::pieces(q) : QList<QStringView>();
    if (pieces.isEmpty()) {
        m_pieceWords.clear();
        return filterInParallel(
            candidates, [&](qsizetype i) { return LibraryQuery::matches(records[i], q, texts); }, cancel);
    }
    // Rows holding a word with each piece in it; a query of one word is
    // answered by that alone.
    const bool oneWord = pieces.size() == 1 && pieces.first().size() == q.size();
    // A first keystroke of a common letter: its rows are known without
    // looking through the words (most of them hold it).
    if (const int letter = oneWord && q.size() == 1 ? LibraryWordIndex::letterBit(q.front()) : -1; letter >= 0) {
        m_pieceWords.clear();
        return indexedMatches(records, candidates, q, texts, cancel, true,
                              [&](qint32 slot) { return m_index->slotHasLetter(slot, letter); });
    }
    QList<std::pair<QString, std::vector<quint32>>> pieceWords;
    quint32 stamp = 0;
    for (const QStringView piece : pieces) {
        const std::vector<quint32>* within = nullptr;
        qsizetype longest = -1;
        for (const auto& [before, words] : std::as_const(m_pieceWords)) {
            if (before.size() > longest && piece.contains(before)) {
                within = &words;
                longest = before.size();
            }
        }
        std::vector<quint32> words = m_index->wordsContaining(piece, within);
        const quint32 previous = stamp;
        stamp = nextStamp();
        m_index->mark(words, m_marks.bySlot, stamp, previous);
        pieceWords.append({piece.toString(), std::move(words)});
    }
    m_pieceWords = std::move(pieceWords);
    const std::vector<quint32>& marks = m_marks.bySlot;
    if (oneWord) {
        return indexedMatches(records, candidates, q, texts, cancel, true,
                              [&](qint32 slot) { return marks[size_t(slot)] == stamp; });
    }
    // Any other query is looked for in the indexed fields of the rows that
    // have all its pieces.
    const QStringMatcher matcher(q, Qt::CaseSensitive);
    return indexedMatches(records, candidates, q, texts, cancel, false, [&](qint32 slot) {
        return marks[size_t(slot)] == stamp && m_index->slotContains(slot, matcher);
    });
}

LibraryQueryState LibraryListCache::withoutSearch(LibraryQueryState state)
{
    state.searchText.clear();
    state.semanticResults.clear();
    return state;
}

QList<qsizetype> LibraryListCache::makeBase(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                            const LibrarySearchTexts& texts)
{
    return LibraryQuery::displayed(records, withoutSearch(state), texts);
}

void LibraryListCache::setBase(const LibraryQueryState& state, QList<qsizetype> base, qsizetype rows)
{
    m_baseState = withoutSearch(state);
    m_base = std::move(base);
    m_baseRows = rows;
    m_baseValid = true;
    m_searchValid = false;
}

QList<qsizetype> LibraryListCache::displayed(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                                             const LibrarySearchTexts& texts, const std::atomic<bool>* cancel)
{
    if (!hasBase(state))
        setBase(state, makeBase(records, state, texts), records.size());
    if (state.searchText.isEmpty())
        return m_base;

    const QString q = LibraryText::searchForm(state.searchText);
    if (q.isEmpty())
        return LibraryQuery::displayed(records, state, texts);

    QList<qsizetype> matched;
    if (m_searchValid && q == m_lastQuery) {
        // The same words again (meaning results came in): the word matches stand.
        matched = m_lastMatches;
    } else {
        // Whatever contains the longer query contains the shorter one.
        const bool narrows = m_searchValid && q.contains(m_lastQuery);
        std::optional<QList<qsizetype>> found = matching(records, narrows ? m_lastMatches : m_base, q, texts, cancel);
        if (!found) {
            m_searchValid = false;
            m_pieceWords.clear();
            return {};
        }
        matched = std::move(*found);
        m_lastQuery = q;
        keepSpare(std::exchange(m_lastMatches, matched));
        m_searchValid = true;
    }
    if (state.semanticResults.isEmpty())
        return matched;

    // Meaning matches of the base join the word matches; under a full tie of
    // the sort a word match stays first, as LibraryQuery orders them.
    const QSet<QUuid> semantic(state.semanticResults.cbegin(), state.semanticResults.cend());
    std::vector<char> isWord(size_t(records.size()), 0);
    for (qsizetype i : std::as_const(matched))
        isWord[size_t(i)] = 1;
    QList<qsizetype> out;
    out.reserve(m_base.size());
    for (qsizetype i : std::as_const(m_base)) {
        if (isWord[size_t(i)] || semantic.contains(records[i].id))
            out.append(i);
    }
    const auto keyAt = [&records](qsizetype i) { return keyOf(records[i]); };
    for (qsizetype begin = 0; begin < out.size();) {
        qsizetype end = begin + 1;
        const PromptSortKey first = keyAt(out[begin]);
        while (end < out.size() && !comesBefore(state.sort, first, keyAt(out[end])))
            ++end;
        std::stable_partition(out.begin() + begin, out.begin() + end, [&](qsizetype i) { return isWord[size_t(i)]; });
        begin = end;
    }
    return out;
}

} // namespace kestrum
