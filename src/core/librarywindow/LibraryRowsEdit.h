#pragma once

#include "LibraryRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace kestrum {

// What a write made off the main thread changed in the window's rows, so
// the rows follow it in place instead of reading the whole store again:
// a new category or source for some prompts, new tags for some, rows made
// anew, rows gone.
// Applied to rows that showed the store at `before`, the result equals the
// rows a whole read at `after` makes.
struct LibraryRowsEdit {
    enum class Field { none, category, source };

    qint64 before = -1;
    qint64 after = -1;
    Field field = Field::none;
    QString value; // the new category or source
    QList<QUuid> fieldIds; // the prompts that took it
    // A prompt's tags as its row shows and searches them.
    struct Tags {
        QUuid id;
        QStringList shown;
        QStringList folded;
    };
    QString language; // the language `retagged` and `replaced` were made in
    QList<Tags> retagged; // only the tags of these rows changed
    QList<LibraryRecord> replaced;
    QList<QUuid> removed;

    bool isEmpty() const
    {
        return fieldIds.isEmpty() && retagged.isEmpty() && replaced.isEmpty() && removed.isEmpty();
    }
    bool madeInLanguage() const { return !retagged.isEmpty() || !replaced.isEmpty(); }
    // Rows gone, and nothing else.
    bool removesOnly() const
    {
        return field == Field::none && retagged.isEmpty() && replaced.isEmpty() && !removed.isEmpty();
    }

    // `positions` maps every row's id to its index in `records` and is kept so.
    void apply(QList<LibraryRecord>& records, QHash<QUuid, qsizetype>& positions,
               QHash<QUuid, QByteArray>& annotations) const;
};

} // namespace kestrum
