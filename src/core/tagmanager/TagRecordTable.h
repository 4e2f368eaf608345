#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace kestrum {

class Database;
class TagNameCollator;
class TagEntity;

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
        int order = 0; // place in store order (rowid order)
    };

    std::vector<Record> records; // in name order, store order among equal names
    std::vector<Name> names;
    std::vector<QByteArray> nameKeys; // of each name: the name order's sort key
    QHash<QString, int> groups;       // by tagKey of the shown name
    QStringList colors;
    int groupCount = 0;

    // Nothing when the records cannot be read.
    static std::optional<TagRecordTable> read(Database& db, const QString& languageCode,
                                              const TagNameCollator& nameOrder);

    // What a read of the store after these writes would give, made from
    // the table in place. The records `ids` took the name and translations
    // of `tag` (their other fields and their place in store order stay).
    void relabel(const QSet<QUuid>& ids, const TagEntity& tag, const QString& languageCode,
                 const TagNameCollator& nameOrder);
    // The records `ids` are gone.
    void remove(const QSet<QUuid>& ids);

private:
    // A new name of `tag` in `languageCode`; `fold` folds a text.
    template<typename Fold>
    int addName(const TagEntity& tag, const QString& languageCode, QByteArray sortKey, Fold&& fold);
};

} // namespace kestrum
