/*
 * Turns the search field's text into a list of prompt ids, in up to two background steps: building
 * the items, then searching them. setQuery() restarts a delay timer, whose timeout calls run().
 * When the items are out of date, run() starts a build and returns, and the build's end calls
 * run() again to start the search. Generation counters for the text and the data decide which
 * results still count, so a late one is dropped on arrival.
 */
#include "LibrarySemanticSearch.h"

#include "LibraryIndexes.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"

#include <QtConcurrent>
#include <memory>
#include <utility>

namespace kestrum {

LibrarySemanticSearch::LibrarySemanticSearch(Search search, SourcesProvider sources, QObject* parent)
    : QObject(parent)
    , m_search(std::move(search))
    , m_sources(std::move(sources))
{
    // Single shot, so starting it again while it counts puts the timeout off: only a pause of
    // kDelayMs lets run() through.
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &LibrarySemanticSearch::run);
}

LibrarySemanticSearch::~LibrarySemanticSearch()
{
    cancelRunning();
}

// Only raises the flag shared with the search and lets go of it; it doesn't wait, and a running
// build goes on.
void LibrarySemanticSearch::cancelRunning()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
}

void LibrarySemanticSearch::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Counts texts rather than comparing them: going from "a" to "ab" and back gives a new
    // generation, so "a" is searched again.
    ++m_queryGeneration;
    cancelRunning();
    if (query.isEmpty() || !m_search) {
        m_delay.stop();
        if (query.isEmpty() && !m_results.isEmpty()) {
            m_results.clear();
            emit resultsChanged();
        }
        return;
    }
    // The results of the previous text stay until this text's answer.
    m_delay.start();
}

void LibrarySemanticSearch::run()
{
    if (m_query.isEmpty() || m_searchedGeneration == m_queryGeneration)
        return;
    // The counters start at 0 and 1, so the first search builds. If invalidate() moves the data
    // from 1 to 2 during that build, its list is dropped and run() builds for 2.
    if (m_itemsGeneration != m_dataGeneration) {
        if (m_building)
            return; // its end runs the search
        m_building = true;
        ++m_jobs;
        const quint64 generation = m_dataGeneration;
        // m_sources() is called here, before the job starts, so the worker gets its own snapshot
        // and never touches the members.
        thenLater(QtConcurrent::run(backgroundPool(),
                                    [sources = m_sources(), previous = m_items] {
                                        return std::make_shared<QList<SemanticSearchItem>>(
                                            buildItems(sources, previous));
                                    }),
                  this, [this, generation](const std::shared_ptr<QList<SemanticSearchItem>>& items) {
                      --m_jobs;
                      m_building = false;
                      if (generation == m_dataGeneration) {
                          // The list it replaces holds three texts per prompt.
                          releaseInBackground(std::exchange(m_items, std::move(*items)));
                          m_itemsGeneration = generation;
                      }
                      // Rows that changed meanwhile are built again first.
                      run();
                      // With no job left, run() started nothing, for example because the text was
                      // emptied during the build. No search will report its end then, so it is
                      // done here.
                      if (m_jobs == 0 && !m_delay.isActive())
                          emit searchEnded();
                  });
        return;
    }
    // Set only once the items are current; setting it before a build would make the run() after
    // that build return without searching.
    m_searchedGeneration = m_queryGeneration;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    ++m_jobs;
    // A search answered at once still comes after this returns.
    thenLater(m_search(m_query, m_items, m_cancel), this,
              [this, generation = m_queryGeneration, cancel = m_cancel](const QList<QUuid>& ids) {
                  --m_jobs;
                  // An answer counts only for the text still in the field.
                  if (generation == m_queryGeneration && !cancel->load() && ids != m_results) {
                      m_results = ids;
                      emit resultsChanged();
                  }
                  emit searchEnded();
              });
}

QList<SemanticSearchItem> LibrarySemanticSearch::buildItems(const Sources& sources,
                                                            const QList<SemanticSearchItem>& previous)
{
    QHash<QUuid, qsizetype> before;
    before.reserve(previous.size());
    for (qsizetype i = 0; i < previous.size(); ++i)
        before.insert(previous[i].id, i);
    QList<SemanticSearchItem> items;
    items.reserve(sources.records.size());
    for (const LibraryRecord& r : sources.records) {
        const QString ocr = r.ocrText.value_or(QString());
        const QString annotation = sources.annotations.value(r.id);
        // The seed is fixed at 0 so that revisions from different builds can be compared.
        const FileRevision file = sources.textRevisions.value(r.id);
        // The file's revision stands for its text; the other texts are short.
        const quint64 revision = quint64(qHashMulti(0, file.modifiedNs, file.size, r.title, ocr, annotation));
        const auto old = before.constFind(r.id);
        if (old != before.cend() && previous[*old].textRevision == revision) {
            items.append(previous[*old]);
            continue;
        }
        SemanticSearchItem item;
        item.id = r.id;
        item.title = r.title;
        item.providerText = LibraryIndexes::providerText(sources.texts.value(r.id), annotation);
        item.ocrText = ocr;
        item.textRevision = revision;
        items.append(std::move(item));
    }
    return items;
}

} // namespace kestrum
