#pragma once

#include "LibraryListCache.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <atomic>
#include <memory>

namespace kestrum {

class LibraryWordIndex;
struct LibraryRecord;
class LibrarySearchIndexes;
class LibraryStoreRows;

// Builds the word index that answers keystrokes off the main thread from
// the rows and the search texts there are so far, and hands it to the list
// cache. Rows changed while a build runs are tested one by one by the
// cache. Main thread only.
class LibraryWordIndexBuilds : public QObject {
    Q_OBJECT
public:
    LibraryWordIndexBuilds(const LibraryStoreRows& rows, const LibrarySearchIndexes& indexes, LibraryListCache& cache,
                           QObject* parent = nullptr);
    ~LibraryWordIndexBuilds() override;

    // A build of the rows as they are; one under way is stopped.
    void start();
    // The rows changed wholesale: a build under way is for rows that are gone.
    void drop();
    // An index built elsewhere from `builtFrom` (still the rows there)
    // replaces the one there, and one under way; the rows of `changedSince`
    // are tested on their own texts. `matchBuffers`: see
    // LibraryListCache::matchBuffers.
    void install(std::shared_ptr<const LibraryWordIndex> index, const QList<LibraryRecord>& builtFrom,
                 const QSet<QUuid>& changedSince, LibraryListCache::MatchBuffers matchBuffers);
    // Rows that changed in place since the build under way began.
    void rowsChanged(const QList<QUuid>& ids);
    bool isBuilding() const { return m_jobs > 0; }

private:
    const LibraryStoreRows& m_rows;
    const LibrarySearchIndexes& m_indexes;
    LibraryListCache& m_cache;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QSet<QUuid> m_changedSinceBuild;
    int m_jobs = 0;
};

} // namespace kestrum
