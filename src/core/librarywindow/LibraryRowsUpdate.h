#pragma once

#include "LibraryRecord.h"
#include "LibraryRowKeys.h"
#include "core/store/PromptItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// Brings the window's rows, made for the whole library, up to date with a
// few prompts read again after a write: a changed prompt replaces its row in
// place, a prompt that is gone loses its row, a new one is added at the end
// (where the store lists it). The result equals the rows a whole read of the
// store makes, without making the rows of every other prompt again.
class LibraryRowsUpdate {
public:
    struct Changed {
        QUuid id;
        std::optional<PromptItem> prompt; // nothing: no longer stored
    };

    // `positions` maps every row's id to its index in `records` and is kept
    // so; `annotations` holds the annotation data of the prompts that have it.
    static void apply(QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
                      QHash<QUuid, QByteArray>& annotations, const QList<Changed>& changed,
                      const QString& language);
    // Drops the rows of `gone` in one pass, keeping the order of the rest,
    // and keeps `positions` so.
    static void removeRows(QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
                           const QSet<QUuid>& gone);

    // The rows without those of `ids`, made anew (with room for new rows) so
    // a worker can make them while the main thread keeps showing `records`.
    struct Removal {
        QList<LibraryRecord> records;
        QHash<QUuid, qsizetype> positions;
        LibraryRowKeys keys;
        // The rows that went, as they were, in the order of `ids` (each
        // once), and the positions they had, ascending.
        QList<LibraryRecord> before;
        QList<QUuid> removed;
        QList<qsizetype> removedPositions;
    };
    static Removal without(const QList<LibraryRecord>& records, const QHash<QUuid, qsizetype>& positions,
                           const QList<QUuid>& ids);
};

} // namespace kestrum
