#include "LibraryListMaker.h"

#include "LibrarySearchIndexes.h"
#include "LibraryStoreRows.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"

#include <QtConcurrent>
#include <algorithm>
#include <utility>

namespace kestrum {

LibraryListMaker::LibraryListMaker(const LibraryStoreRows& rows, const LibrarySearchIndexes& indexes,
                                   std::function<quint64()> rowsVersion, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_indexes(indexes)
    , m_rowsVersion(std::move(rowsVersion))
{ }

LibraryListMaker::~LibraryListMaker()
{
    if (m_cancel)
        m_cancel->store(true);
}

LibraryListMaker::Way LibraryListMaker::begin(const LibraryQueryState& state)
{
    ++m_generation;
    if (m_cancel)
        m_cancel->store(true); // its answer would be dropped
    const quint64 rows = m_rowsVersion();
    // The list shown meanwhile must be of these rows.
    const bool shownListFits = m_displayedRows == rows || m_displayed.isEmpty();
    const bool large = isLarge();
    // Another sort or selection of a large library: sorted on a worker while
    // the list on show (of these rows) stays.
    if (m_displayedRows == rows && large && !m_cache.hasBase(state))
        return Way::sort;
    // A search that goes through many rows, word index or not, runs on a
    // worker; one that narrows the last answer to a few rows is answered
    // here, at once.
    if (shownListFits && large && !state.searchText.isEmpty()
        && !m_cache.searchesFewerThan(state, std::min(m_searchOffThreadRows, kNarrowHereRows)))
        return Way::search;
    return Way::here;
}

bool LibraryListMaker::isLarge() const
{
    return m_rows.records().size() >= m_searchOffThreadRows;
}

void LibraryListMaker::keepDisplayed(quint64 before)
{
    if (m_displayedRows == before)
        m_displayedRows = m_rowsVersion();
}

void LibraryListMaker::makeHere(const LibraryQueryState& state)
{
    m_displayed = m_cache.displayed(m_rows.records(), state, m_indexes.searchTexts());
    m_displayedRows = m_rowsVersion();
}

void LibraryListMaker::startOnWorker(Way way, const LibraryQueryState& state)
{
    if (way == Way::sort)
        sort(state);
    else if (way == Way::search)
        search(state);
}

void LibraryListMaker::take(LibraryListCache cache, QList<qsizetype> displayed)
{
    m_cache = std::move(cache);
    m_displayed = std::move(displayed);
    m_displayedRows = m_rowsVersion();
}

void LibraryListMaker::search(const LibraryQueryState& state)
{
    // The shown list stays until the answer; the rows, texts and lists of
    // the cache are shared with the worker, never copied.
    ++m_jobs;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // A copy of the list cache goes along: its sorted list without a search
    // is reused there, as on this thread, and the last answer's matches when
    // this query narrows it. It comes back with this answer's, for the next
    // keystroke to narrow.
    struct Answer {
        QList<qsizetype> displayed;
        LibraryListCache cache;
    };
    thenLater(QtConcurrent::run(interactivePool(),
                                [records = m_rows.records(), state, texts = m_indexes.searchTexts(), cache = m_cache,
                                 cancel = m_cancel]() mutable {
                                    auto answer = std::make_shared<Answer>();
                                    // A newer keystroke came before this one got a thread,
                                    // or while it searched.
                                    if (!cancel->load()) {
                                        answer->displayed = cache.displayed(records, state, texts, cancel.get());
                                        answer->cache = std::move(cache);
                                    }
                                    return answer;
                                }),
              this, [this, generation = m_generation](const std::shared_ptr<Answer>& answer) {
                  --m_jobs;
                  // Any change of the rows, texts or state since made a new generation.
                  if (generation != m_generation)
                      return;
                  m_displayed = std::move(answer->displayed);
                  m_displayedRows = m_rowsVersion();
                  m_cache.takeSearch(std::move(answer->cache));
                  emit searched();
              });
}

void LibraryListMaker::sort(const LibraryQueryState& state)
{
    ++m_jobs;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    thenLater(QtConcurrent::run(
                  interactivePool(),
                  [records = m_rows.records(), state, texts = m_indexes.searchTexts(), cancel = m_cancel] {
                      return cancel->load() ? QList<qsizetype>() : LibraryListCache::makeBase(records, state, texts);
                  }),
              this,
              [this, generation = m_generation, rows = m_rowsVersion(), count = m_rows.records().size(),
               state](QList<qsizetype> base) {
                  --m_jobs;
                  if (generation != m_generation || rows != m_rowsVersion())
                      return;
                  m_cache.setBase(state, std::move(base), count);
                  // The search text, if any, is applied to it as for any list.
                  emit sorted();
              });
}

} // namespace kestrum
