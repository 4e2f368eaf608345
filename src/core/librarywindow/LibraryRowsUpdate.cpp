/*
 * Patches a list of rows after some prompts changed, instead of making every row again. The list
 * and the map from id to index have to agree: a replaced row keeps its index, a new one takes the
 * next, and a removal renumbers the rows behind it. One path changes the caller's lists in place,
 * the other builds new ones and leaves those given untouched.
 */
#include "LibraryRowsUpdate.h"

#include "KeptPositions.h"
#include "LibraryRows.h"

#include <QSet>
#include <algorithm>

namespace kestrum {

void LibraryRowsUpdate::apply(QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
                              QHash<QUuid, QByteArray>& annotations, const QList<Changed>& changed,
                              const QString& language)
{
    LibraryRows rows(language);
    // Removals wait until the loop is done, since dropping a row at once would shift the indexes
    // that later changes look up.
    QSet<QUuid> gone;
    for (const Changed& c : changed) {
        const auto at = positions.constFind(c.id);
        if (!c.prompt) {
            if (at != positions.cend())
                gone.insert(c.id);
            annotations.remove(c.id);
            continue;
        }
        if (c.prompt->annotationData)
            annotations.insert(c.id, *c.prompt->annotationData);
        else
            annotations.remove(c.id);
        if (at != positions.cend()) {
            records[*at] = rows.row(*c.prompt);
            continue;
        }
        positions.insert(c.id, records.size());
        records.append(rows.row(*c.prompt));
    }
    if (gone.isEmpty())
        return;
    removeRows(records, positions, gone);
}

void LibraryRowsUpdate::removeRows(QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
                                   const QSet<QUuid>& gone)
{
    // One pass keeps the store's order for the rest. The positions are
    // kept in place (the gone ones out, the moved ones renumbered) rather
    // than made anew: a new table of every row is fresh memory, slow to
    // touch at a large library.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QUuid id = std::as_const(records)[i].id;
        if (gone.contains(id)) {
            positions.remove(id);
            continue;
        }
        if (kept != i) {
            // With rows A, B, C and B gone, C moves from index 2 to 1 and its position follows.
            records[kept] = std::move(records[i]);
            positions[id] = kept;
        }
        ++kept;
    }
    records.resize(kept);
}

LibraryRowsUpdate::Removal LibraryRowsUpdate::without(const QList<LibraryRecord>& records,
                                                      const QHash<QUuid, qsizetype>& positions, const QList<QUuid>& ids)
{
    Removal result;
    QSet<QUuid> gone;
    gone.reserve(ids.size());
    for (const QUuid& id : ids) {
        const auto at = positions.constFind(id);
        if (at == positions.cend() || gone.contains(id))
            continue;
        gone.insert(id);
        result.before.append(records[*at]);
        result.removed.append(id);
        result.removedPositions.append(*at);
    }
    // Once sorted, these no longer pair up with `removed`: ids C, A out of rows A, B, C give
    // removed C, A but positions 0, 2.
    std::sort(result.removedPositions.begin(), result.removedPositions.end());
    const qsizetype kept = records.size() - result.removedPositions.size();
    result.records.reserve(LibraryRecord::capacityFor(kept));
    result.positions.reserve(kept);
    forEachKeptPosition(records.size(), result.removedPositions, [&](qsizetype old, qsizetype now) {
        result.positions.insert(records[old].id, now);
        result.records.append(records[old]);
    });
    result.keys = LibraryRowKeys(result.records);
    return result;
}

} // namespace kestrum
