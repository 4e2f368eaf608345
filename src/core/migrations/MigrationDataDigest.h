#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kestrum {

// A short fingerprint of the data the launch steps judge records by: the
// stop-word lists (which tags are junk) and the tag dictionary (which forms
// a tag gets). When either changes, libraries that were in shape may no
// longer be, so the steps' "nothing to do" mark must not hold across it.
class MigrationDataDigest {
public:
    // Of the built-in lists and dictionary; computed once.
    static const QString& current();

    // Language -> stop words, and the dictionary rows (each row its six
    // forms in the order en, ru, de, fr, es, it). Independent of hash order.
    static QString of(const QHash<QString, QSet<QString>>& stopWords, const QList<QStringList>& dictionaryRows);
};

} // namespace kestrum
