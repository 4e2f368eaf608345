#include "FoldedTextIndex.h"

#include "core/store/PromptFileNames.h"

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

QString FoldedTextIndex::pathOf(const QUuid& id, const Kept& kept) const
{
    return kept.folder.isEmpty() ? kept.path : kept.folder + QLatin1Char('/') + PromptFileNames::text(id);
}

FoldedTextIndex::Entry FoldedTextIndex::entryOf(const QUuid& id, const Kept& kept) const
{
    return Entry{id, kept.order, kept.createdAt, pathOf(id, kept), kept.hash};
}

void FoldedTextIndex::set(const Entry& entry)
{
    remove(entry.id);
    Kept kept{entry.order, entry.createdAt, {}, {}, entry.hash};
    const QString usualName = QLatin1Char('/') + PromptFileNames::text(entry.id);
    if (entry.path.size() > usualName.size() && entry.path.endsWith(usualName)) {
        const QString folder = entry.path.chopped(usualName.size());
        const auto known = m_folders.constFind(folder);
        kept.folder = known != m_folders.cend() ? *known : *m_folders.insert(folder);
    } else {
        kept.path = entry.path;
        m_byPath.insert(entry.path, entry.id);
    }
    if (entry.hash)
        m_byHash.insert(*entry.hash, entry.id);
    m_entries.insert(entry.id, std::move(kept));
}

void FoldedTextIndex::remove(const QUuid& id)
{
    const auto old = m_entries.constFind(id);
    if (old == m_entries.constEnd())
        return;
    if (old->hash)
        m_byHash.remove(*old->hash, id);
    if (old->folder.isEmpty())
        m_byPath.remove(old->path, id);
    m_entries.erase(old);
}

void FoldedTextIndex::clear()
{
    m_entries.clear();
    m_byHash.clear();
    m_byPath.clear();
    m_folders.clear();
}

std::optional<FoldedTextIndex::Entry> FoldedTextIndex::entry(const QUuid& id) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return entryOf(id, *it);
}

QList<QUuid> FoldedTextIndex::idsWithPath(const QString& path) const
{
    QList<QUuid> ids = m_byPath.values(path);
    // A text at its usual place: the file name gives the prompt.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.sliced(slash + 1);
    if (slash <= 0 || !name.endsWith(QLatin1String(".txt")))
        return ids;
    const QUuid id = QUuid::fromString(QStringView(name).chopped(4));
    const auto it = id.isNull() ? m_entries.constEnd() : m_entries.constFind(id);
    if (it != m_entries.constEnd() && !it->folder.isEmpty() && pathOf(id, *it) == path)
        ids.append(id);
    return ids;
}

std::optional<QUuid> FoldedTextIndex::find(
    const QString& folded, const std::function<std::optional<QString>(const QString& path)>& foldedTextAt) const
{
    std::optional<Entry> newest;
    const QList<QUuid> candidates = m_byHash.values(hashOf(folded));
    for (const QUuid& id : candidates) {
        const std::optional<Entry> candidate = entry(id);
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
