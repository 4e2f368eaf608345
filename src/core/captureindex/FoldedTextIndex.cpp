/*
 * Keeps one record per prompt id and two reverse tables, from hash to ids and from path to ids, so
 * a text or a path leads to its prompts without a scan. set and remove change all three together,
 * and remove finds the reverse entries through the record's own hash and path. Paths equal to the
 * folder's own are rebuilt from the id instead of stored, so a path look-up has to cover both
 * kinds.
 */
#include "FoldedTextIndex.h"

#include "core/store/PromptFileNames.h"

namespace kestrum {

FoldedTextIndex::FoldedTextIndex(const QString& folder)
    : m_folder(folder)
{
}

quint64 FoldedTextIndex::hashOf(const QString& folded)
{
    // FNV-1a over the UTF-16 units: hashes are kept in a file between
    // launches, so they must not depend on the run, the Qt version or the
    // processor (qHash does).
    quint64 hash = 0xcbf29ce484222325ull;
    // Changing these steps makes hashes kept from earlier launches useless, so the cache's format
    // number must change too.
    for (const QChar unit : folded) {
        hash ^= unit.unicode();
        hash *= 0x100000001b3ull;
    }
    return hash;
}

QString FoldedTextIndex::standardPath(const QUuid& id) const
{
    return m_folder.isEmpty() ? QString() : m_folder + QLatin1Char('/') + PromptFileNames::text(id);
}

QString FoldedTextIndex::pathOf(const QUuid& id, const Stored& stored) const
{
    return stored.ownPath ? standardPath(id) : stored.otherPath;
}

void FoldedTextIndex::set(const Entry& entry)
{
    // The reverse tables accept equal pairs more than once, so the old ones must go before new
    // ones are added.
    remove(entry.id);
    Stored stored;
    stored.order = entry.order;
    stored.createdAt = entry.createdAt;
    stored.hash = entry.hash.value_or(0);
    stored.hasHash = entry.hash.has_value();
    stored.ownPath = !m_folder.isEmpty() && entry.path == standardPath(entry.id);
    if (!stored.ownPath) {
        stored.otherPath = entry.path;
        m_byOtherPath.insert(entry.path, entry.id);
    }
    if (entry.hash)
        m_byHash.insert(*entry.hash, entry.id);
    m_entries.insert(entry.id, std::move(stored));
}

void FoldedTextIndex::remove(const QUuid& id)
{
    const auto old = m_entries.constFind(id);
    if (old == m_entries.constEnd())
        return;
    if (old->hasHash)
        m_byHash.remove(old->hash, id);
    if (!old->ownPath)
        m_byOtherPath.remove(old->otherPath, id);
    // Erased last, because the lines above still read the hash and path through this iterator.
    m_entries.erase(old);
}

void FoldedTextIndex::clear()
{
    m_entries.clear();
    m_byHash.clear();
    m_byOtherPath.clear();
}

std::optional<FoldedTextIndex::Entry> FoldedTextIndex::entry(const QUuid& id) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return Entry{id, it->order, it->createdAt, pathOf(id, *it),
                 it->hasHash ? std::optional<quint64>(it->hash) : std::nullopt};
}

QList<QUuid> FoldedTextIndex::idsWithPath(const QString& path) const
{
    QList<QUuid> ids = m_byOtherPath.values(path);
    // A path the folder would give a prompt: that prompt, if it keeps it.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (!m_folder.isEmpty() && slash >= 0 && QStringView(path).first(slash) == m_folder) {
        const QString name = path.sliced(slash + 1);
        if (name.endsWith(QLatin1String(".txt"))) {
            const QUuid id = QUuid::fromString(QStringView(name).chopped(4));
            const auto it = id.isNull() ? m_entries.constEnd() : m_entries.constFind(id);
            // The comparison with standardPath refuses a name that parses to the same id but is
            // spelled differently.
            if (it != m_entries.constEnd() && it->ownPath && standardPath(id) == path
                && !ids.contains(id))
                ids.append(id);
        }
    }
    return ids;
}

std::optional<QUuid> FoldedTextIndex::find(
    const QString& folded, const std::function<std::optional<QString>(const QString& path)>& foldedTextAt) const
{
    const QUuid* newestId = nullptr;
    const Stored* newest = nullptr;
    // newestId points into this list and newest into m_entries, so the list must outlive the loop
    // and foldedTextAt must not change the index.
    const QList<QUuid> candidates = m_byHash.values(hashOf(folded));
    for (const QUuid& id : candidates) {
        const auto it = m_entries.constFind(id);
        if (it == m_entries.constEnd())
            continue;
        const Stored* candidate = &*it;
        // Only a confirmed match sets newest, and candidates that could not beat it are skipped
        // before their text is fetched. With equal creation times, order 3 wins over order 7
        // whichever comes first.
        if (newest
            && (candidate->createdAt < newest->createdAt
                || (candidate->createdAt == newest->createdAt && candidate->order > newest->order)))
            continue;
        const std::optional<QString> text = foldedTextAt(pathOf(id, *candidate));
        if (text && *text == folded) {
            newest = candidate;
            newestId = &id;
        }
    }
    if (!newestId)
        return std::nullopt;
    return *newestId;
}

} // namespace kestrum
