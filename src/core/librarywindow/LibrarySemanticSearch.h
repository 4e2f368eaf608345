#pragma once

#include "LibraryRecord.h"
#include "core/language/SemanticSearchService.h"
#include "core/library/FileRevision.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <functional>

namespace kestrum {

// The library window's meaning search. It starts a short while after the
// last keystroke, and a newer text cancels the search of an older one, whose
// answer is then dropped. The search's view of the library (one item per
// row) is built off the main thread when the rows or the search texts have
// changed since the last search; an item's revision comes from its text
// file's revision and the short stored texts, so the file text is never
// hashed. Main thread only.
class LibrarySemanticSearch : public QObject {
    Q_OBJECT
public:
    // Prompts close in meaning to a query; runs off the main thread and
    // answers nothing once `cancel` is set.
    using Search = std::function<QFuture<QList<QUuid>>(const QString& query, QList<SemanticSearchItem> items,
                                                       SemanticSearchCancel cancel)>;

    // What the items are made from, as the window has it now (shared, not copied).
    struct Sources {
        QList<LibraryRecord> records;
        QHash<QUuid, QString> texts;
        QHash<QUuid, FileRevision> textRevisions;
        QHash<QUuid, QString> annotations;
    };
    using SourcesProvider = std::function<Sources()>;

    static constexpr int kDelayMs = 250;

    // An empty `search`: no meaning search at all.
    LibrarySemanticSearch(Search search, SourcesProvider sources, QObject* parent = nullptr);
    ~LibrarySemanticSearch() override;

    bool isEnabled() const { return bool(m_search); }
    // The trimmed search text changed. The results of the previous text
    // stay until this one's answer is in; an empty text clears them.
    void setQuery(const QString& query);
    // The rows or the search texts changed: the next search builds its items again.
    void invalidate() { ++m_dataGeneration; }

    // The latest answer still wanted, best first.
    const QList<QUuid>& results() const { return m_results; }
    // A search waits for its delay, or a build or a search runs.
    int pending() const { return m_jobs + (m_delay.isActive() ? 1 : 0); }

    // One item per row, in the rows' order; an item of `previous` with the
    // same id and revision is taken over as it is.
    static QList<SemanticSearchItem> buildItems(const Sources& sources, const QList<SemanticSearchItem>& previous);

signals:
    // results() changed.
    void resultsChanged();
    // A search ended, answered or dropped.
    void searchEnded();

private:
    void run();
    void cancelRunning();

    const Search m_search;
    const SourcesProvider m_sources;
    QTimer m_delay;

    QString m_query;
    quint64 m_queryGeneration = 0;
    // The query generation a search was last started for.
    quint64 m_searchedGeneration = 0;
    SemanticSearchCancel m_cancel;
    QList<QUuid> m_results;

    QList<SemanticSearchItem> m_items;
    quint64 m_dataGeneration = 1;
    quint64 m_itemsGeneration = 0;
    bool m_building = false;
    int m_jobs = 0;
};

} // namespace kestrum
