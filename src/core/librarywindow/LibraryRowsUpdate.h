#pragma once

#include "LibraryRecord.h"
#include "core/store/PromptItem.h"

#include <QHash>
#include <QList>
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

    // `positions` maps every prompt's id to its index in `prompts` and
    // `records` and is kept so.
    static void apply(QList<PromptItem>& prompts, QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
                      const QList<Changed>& changed, const QString& language);
};

} // namespace kestrum
