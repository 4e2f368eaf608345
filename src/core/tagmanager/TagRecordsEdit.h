#pragma once

#include <QList>
#include <QString>
#include <QUuid>

namespace kestrum {

// What a tag rename or delete made off the main thread changed in the tag
// records, so the tags window's list follows it in place instead of reading
// every record again. Applied to a list that showed the store at `before`,
// the result equals the list a read at `after` makes.
struct TagRecordsEdit {
    qint64 before = -1;
    qint64 after = -1;
    // Records that took `name` as their name and, as their only translation,
    // `name` under `language`.
    QList<QUuid> relabelled;
    QString name;
    QString language;
    // Records gone from the store.
    QList<QUuid> removed;
};

} // namespace kestrum
