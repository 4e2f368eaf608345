#include "LibraryWordIndexBuilds.h"

#include "LibraryListCache.h"
#include "LibrarySearchIndexes.h"
#include "LibraryStoreRows.h"
#include "LibraryWordIndex.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"

#include <QtConcurrent>
#include <utility>

namespace kestrum {

LibraryWordIndexBuilds::LibraryWordIndexBuilds(const LibraryStoreRows& rows, const LibrarySearchIndexes& indexes,
                                               LibraryListCache& cache, QObject* parent)
    : QObject(parent)
    , m_rows(rows)
    , m_indexes(indexes)
    , m_cache(cache)
{ }

LibraryWordIndexBuilds::~LibraryWordIndexBuilds()
{
    if (m_cancel)
        m_cancel->store(true);
}

void LibraryWordIndexBuilds::rowsChanged(const QList<QUuid>& ids)
{
    // Only a build under way needs them: the next one starts from the rows
    // as they are then. Kept meanwhile, a tag on thousands of prompts cost
    // this thread a set of thousands of ids at each change.
    if (m_jobs == 0)
        return;
    m_changedSinceBuild.reserve(m_changedSinceBuild.size() + ids.size());
    for (const QUuid& id : ids)
        m_changedSinceBuild.insert(id);
}

void LibraryWordIndexBuilds::start()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 generation = ++m_generation;
    m_changedSinceBuild.clear();
    ++m_jobs;
    // The rows built from come back with the index: while they are still
    // the rows shown, no row's place need be checked.
    // Shared, so that an answer come too late can be let go on a worker: its
    // rows are often the last hold on rows read before, and freeing 100,000
    // rows holds this thread as long as copying them.
    struct Built {
        std::shared_ptr<const LibraryWordIndex> index;
        QList<LibraryRecord> records;
        LibraryListCache::MatchBuffers matches;
    };
    thenLater(QtConcurrent::run(
                  backgroundPool(),
                  [records = m_rows.records(), texts = m_indexes.searchTexts(), cancel = m_cancel] {
                      auto index = LibraryWordIndex::build(records, texts, cancel.get());
                      LibraryListCache::MatchBuffers matches =
                          index ? LibraryListCache::matchBuffers(records.size()) : LibraryListCache::MatchBuffers();
                      return std::make_shared<Built>(Built{std::move(index), records, std::move(matches)});
                  }),
              this, [this, generation](const std::shared_ptr<Built>& built) {
                  --m_jobs;
                  if (generation != m_generation || !built->index) {
                      releaseInBackground(std::move(*built));
                      return;
                  }
                  m_cache.setIndex(
                      built->index, m_rows.records(), [this](const QUuid& id) { return m_rows.positionOf(id); },
                      m_changedSinceBuild, &built->records);
                  m_cache.takeMatchBuffers(std::move(built->matches));
                  m_changedSinceBuild.clear();
              });
}

void LibraryWordIndexBuilds::install(std::shared_ptr<const LibraryWordIndex> index,
                                     const QList<LibraryRecord>& builtFrom, const QSet<QUuid>& changedSince,
                                     LibraryListCache::MatchBuffers matchBuffers)
{
    drop();
    m_cache.setIndex(
        std::move(index), m_rows.records(), [this](const QUuid& id) { return m_rows.positionOf(id); }, changedSince,
        &builtFrom);
    m_cache.takeMatchBuffers(std::move(matchBuffers));
}

void LibraryWordIndexBuilds::drop()
{
    ++m_generation;
    // Its answer would be let go unread.
    if (m_cancel)
        m_cancel->store(true);
}

} // namespace kestrum
