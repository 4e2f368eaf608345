#include "LibraryRowsUpdate.h"

#include "LibraryRows.h"

#include <QSet>

namespace kestrum {

void LibraryRowsUpdate::apply(QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
                              QHash<QUuid, QByteArray>& annotations, const QList<Changed>& changed,
                              const QString& language)
{
    LibraryRows rows(language);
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
    // One pass keeps the store's order for the rest.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (gone.contains(std::as_const(records)[i].id))
            continue;
        if (kept != i)
            records[kept] = std::move(records[i]);
        ++kept;
    }
    records.resize(kept);
    positions.clear();
    positions.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        positions.insert(std::as_const(records)[i].id, i);
}

} // namespace kestrum
