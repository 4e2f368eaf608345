#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace kestrum {

// One chip of the tags window: every tag record whose name in the window's
// language is the same, ignoring case.
struct TagEntry {
    // The localized name of the group's first record.
    QString display;
    // Number of records in the group.
    int count = 0;
    // colorHex of the group's first record ("" for none).
    QString colorHex;
    // Ids of the group's records, in name order; never empty. Only the ids:
    // whatever changes a group reads its records again.
    QList<QUuid> recordIds;
    // The newest createdAt among the records (the date of both date orders).
    QDateTime latest;

    // Unique within one list: display lower-cased.
    QString id() const { return display.toLower(); }
};

} // namespace kestrum
