#include "FoldedTextIndex.h"

namespace kestrum {

quint64 FoldedTextIndex::hashOf(const QString& folded)
{
    // FNV-1a over the UTF-16 units: hashes are kept in a file between
    // launches, so they must not depend on the run, the Qt version or the
    // processor (qHash does).
    quint64 hash = 0xcbf29ce484222325ull;
    for (const QChar unit : folded) {
        hash ^= unit.unicode();
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void FoldedTextIndex::set(const Entry& entry)
{
    remove(entry.id);
    m_entries.insert(entry.id, entry);
    if (entry.hash)
        m_byHash.insert(*entry.hash, entry.id);
    m_byPath.insert(entry.path, entry.id);
}

void FoldedTextIndex::remove(const QUuid& id)
{
    const auto old = m_entries.constFind(id);
    if (old == m_entries.constEnd())
        return;
    if (old->hash)
        m_byHash.remove(*old->hash, id);
    m_byPath.remove(old->path, id);
    m_entries.erase(old);
}

void FoldedTextIndex::clear()
{
    m_entries.clear();
    m_byHash.clear();
    m_byPath.clear();
}

const FoldedTextIndex::Entry* FoldedTextIndex::entry(const QUuid& id) const
{
    const auto it = m_entries.constFind(id);
    return it == m_entries.constEnd() ? nullptr : &*it;
}

std::optional<QUuid> FoldedTextIndex::find(
    const QString& folded, const std::function<std::optional<QString>(const QString& path)>& foldedTextAt) const
{
    const Entry* newest = nullptr;
    const QList<QUuid> candidates = m_byHash.values(hashOf(folded));
    for (const QUuid& id : candidates) {
        const Entry* candidate = entry(id);
        if (!candidate)
            continue;
        if (newest
            && (candidate->createdAt < newest->createdAt
                || (candidate->createdAt == newest->createdAt && candidate->order > newest->order)))
            continue;
        const std::optional<QString> text = foldedTextAt(candidate->path);
        if (text && *text == folded)
            newest = candidate;
    }
    if (!newest)
        return std::nullopt;
    return newest->id;
}

} // namespace kestrum
