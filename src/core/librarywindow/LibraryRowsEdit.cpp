/*
 * Applies one edit to the rows in place, finding each row by id through `positions`. Fields, tags
 * and whole rows are written first, as these steps move nothing; removal comes last because it
 * shifts the indexes they rely on. Ids with no row are skipped, so an edit never adds one.
 */
#include "LibraryRowsEdit.h"

#include "LibraryRowsUpdate.h"
#include "LibraryText.h"

#include <QSet>

namespace kestrum {

void LibraryRowsEdit::apply(QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
                            QHash<QUuid, QByteArray>& annotations) const
{
    if (field != Field::none) {
        const QString folded = LibraryText::searchForm(value);
        for (const QUuid& id : fieldIds) {
            const auto at = positions.constFind(id);
            if (at == positions.cend())
                continue;
            LibraryRecord& row = records[*at];
            if (field == Field::category) {
                row.category = value;
            } else {
                row.sourceApp = value;
                row.foldedSource = folded;
            }
        }
    }
    for (const Tags& t : retagged) {
        const auto at = positions.constFind(t.id);
        if (at == positions.cend())
            continue;
        LibraryRecord& row = records[*at];
        row.tags = t.shown;
        row.foldedTags = t.folded;
    }
    // A replaced row overwrites whatever the steps above wrote to it.
    for (const LibraryRecord& row : replaced) {
        const auto at = positions.constFind(row.id);
        if (at != positions.cend())
            records[*at] = row;
    }
    if (removed.isEmpty())
        return;
    const QSet<QUuid> gone(removed.cbegin(), removed.cend());
    // Annotations are keyed by id and not handed to `removeRows`, so they are dropped here.
    for (const QUuid& id : removed)
        annotations.remove(id);
    LibraryRowsUpdate::removeRows(records, positions, gone);
}

} // namespace kestrum
