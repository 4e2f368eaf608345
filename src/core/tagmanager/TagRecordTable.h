#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace kestrum {

class Database;
class TagNameCollator;

// Every tag record of the store, reduced to what the tags window groups,
// filters and orders by. Records refer to shared names and colours by index:
// a few thousand names cover tens of thousands of records, so each record is
// a few plain values and reading makes almost no objects per record.
struct TagRecordTable {
    // One distinct pair of name and translations.
    struct Name {
        QString display;    // localized for the table's language
        int group = 0;      // same lower-cased display, same group
        QStringList folded; // canonical and translation values, folded
    };
    struct Record {
        QUuid id;
        QUuid promptId; // null for an orphan
        QDateTime createdAt;
        int name = 0;  // into names
        int color = 0; // into colors
    };

    std::vector<Record> records; // in name order, store order among equal names
    std::vector<Name> names;
    QStringList colors;
    int groupCount = 0;

    // Nothing when the records cannot be read.
    static std::optional<TagRecordTable> read(Database& db, const QString& languageCode,
                                              const TagNameCollator& nameOrder);
};

} // namespace kestrum
