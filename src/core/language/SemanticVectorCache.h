#pragma once

#include "platform/SentenceEmbedder.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <functional>
#include <mutex>
#include <vector>

namespace kestrum {

struct SemanticSearchItem;

// The sentence vectors of prompts, each valid for one revision of the
// prompt's text. Entries are kept in the order of the latest scan, so a scan
// over the same list reads them in sequence without hashing; a scan over
// another list re-orders them and drops those of prompts no longer listed.
// Safe to use from several threads.
class SemanticVectorCache {
public:
    // Kept in single precision: a prompt's vector has thousands of numbers,
    // and a large library keeps one per prompt.
    using StoredVector = QList<float>;
    using Visitor = std::function<void(qsizetype position, const StoredVector& vector, double norm)>;

    // Calls `visit` for every item whose cached vector is current and made in
    // `language`; gives the positions of the items that have no current
    // vector. Entries in another language stay as they are.
    QList<qsizetype> scan(const QList<SemanticSearchItem>& items, const QString& language, const Visitor& visit);
    void store(const QUuid& id, quint64 textRevision, const QString& language, StoredVector vector, double norm);
    qsizetype size() const;

private:
    struct Entry {
        QUuid id;
        quint64 textRevision = 0;
        QString language;
        StoredVector vector;
        double norm = 0;
    };

    QList<qsizetype> scanInOrder(const QList<SemanticSearchItem>& items, const QString& language,
                                 const Visitor& visit);
    QList<qsizetype> scanAndReorder(const QList<SemanticSearchItem>& items, const QString& language,
                                    const Visitor& visit);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    QHash<QUuid, qsizetype> m_index; // id -> position in m_entries
};

} // namespace kestrum
