/*
 * Keeps vectors in a list of entries plus a hash from id to place, both guarded by one mutex that
 * the public methods take. scan() walks the entries directly when their ids match the list, and
 * otherwise rebuilds both containers in the list's order. Vectors reported missing are made by the
 * caller without the lock and come back through store(), which may append them out of order until
 * the next scan.
 */
#include "SemanticVectorCache.h"

#include "SemanticSearchService.h"

namespace kestrum {

QList<qsizetype> SemanticVectorCache::scan(const QList<SemanticSearchItem>& items, const QString& language,
                                           const Visitor& visit)
{
    // Stays held while `visit` runs, and is not recursive: a visitor must not call back into the
    // cache.
    std::lock_guard lock(m_mutex);
    bool sameOrder = m_entries.size() == size_t(items.size());
    for (qsizetype i = 0; sameOrder && i < items.size(); ++i)
        sameOrder = m_entries[i].id == items[i].id;
    return sameOrder ? scanInOrder(items, language, visit) : scanAndReorder(items, language, visit);
}

QList<qsizetype> SemanticVectorCache::scanInOrder(const QList<SemanticSearchItem>& items, const QString& language,
                                                  const Visitor& visit)
{
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < items.size(); ++i) {
        Entry& entry = m_entries[i];
        if (entry.textRevision != items[i].textRevision) {
            // Made from an older text: never used again; store() replaces it.
            entry.vector = StoredVector();
            // The slot, its id and its old revision stay, so the index remains right and the item
            // is reported missing until store() fills it.
            entry.language.clear();
            missing << i;
        } else if (entry.language == language) {
            visit(i, entry.vector, entry.norm);
        }
    }
    return missing;
}

QList<qsizetype> SemanticVectorCache::scanAndReorder(const QList<SemanticSearchItem>& items,
                                                     const QString& language, const Visitor& visit)
{
    QList<qsizetype> missing;
    std::vector<Entry> kept;
    kept.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto it = m_index.constFind(items[i].id);
        // An entry already moved (the id listed twice) has lost its id.
        if (it == m_index.constEnd() || m_entries[*it].id != items[i].id) {
            missing << i;
            continue;
        }
        Entry& entry = m_entries[*it];
        if (entry.textRevision != items[i].textRevision) {
            missing << i; // made from an older text: dropped
            continue;
        }
        if (entry.language == language)
            visit(i, entry.vector, entry.norm);
        // Moved only after the visit, which still needs the vector. Entries not moved by the end
        // of the loop are dropped with the old list.
        kept.push_back(std::move(entry));
        entry.id = QUuid();
    }
    // The places have changed, so the index is built anew. Entries A, B, C scanned with the list
    // C, A become C, A, with C at 0 and A at 1.
    m_entries = std::move(kept);
    m_index.clear();
    m_index.reserve(qsizetype(m_entries.size()));
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].id, qsizetype(i));
    return missing;
}

void SemanticVectorCache::store(const QUuid& id, quint64 textRevision, const QString& language,
                                StoredVector vector, double norm)
{
    std::lock_guard lock(m_mutex);
    Entry entry{id, textRevision, language, std::move(vector), norm};
    const auto it = m_index.constFind(id);
    if (it != m_index.constEnd()) {
        // The last writer wins, whatever its revision; if that text is outdated, the revision
        // check of the next scan finds out.
        m_entries[*it] = std::move(entry);
        return;
    }
    // Reads the size before push_back, when it equals the new entry's place.
    m_index.insert(id, qsizetype(m_entries.size()));
    m_entries.push_back(std::move(entry));
}

qsizetype SemanticVectorCache::size() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_entries.size());
}

} // namespace kestrum
