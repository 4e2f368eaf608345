/*
 * Turns the stop words and the tag dictionary into one short hex string that follows their
 * content. of() feeds the sorted word lists and then the dictionary rows, in their given order,
 * through SHA-256. current() builds the rows from the compiled-in table and keeps the result for
 * later calls.
 */
#include "MigrationDataDigest.h"

#include "core/tags/StopWords.h"
#include "core/tags/TagDictionaryData.h"

#include <QCryptographicHash>
#include <algorithm>

namespace kestrum {

namespace {

// Every piece is written with its length first, so no two different inputs
// run together into the same bytes.
void addPiece(QCryptographicHash& hash, const QString& piece)
{
    // The length counts UTF-8 bytes, not characters: "ab" goes in as "2:ab", "é" as "2:é" and an
    // empty piece as "0:".
    const QByteArray utf8 = piece.toUtf8();
    hash.addData(QByteArray::number(utf8.size()));
    hash.addData(QByteArrayView(":"));
    hash.addData(utf8);
}

} // namespace

QString MigrationDataDigest::of(const QHash<QString, QSet<QString>>& stopWords, const QList<QStringList>& dictionaryRows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList languages = stopWords.keys();
    // Hash containers promise no order, so without both sorts equal lists could give different
    // digests.
    std::sort(languages.begin(), languages.end());
    for (const QString& language : std::as_const(languages)) {
        QStringList words = stopWords.value(language).values();
        std::sort(words.begin(), words.end());
        addPiece(hash, language);
        hash.addData(QByteArray::number(words.size()));
        for (const QString& word : std::as_const(words))
            addPiece(hash, word);
    }
    hash.addData(QByteArrayView("|dictionary|"));
    for (const QStringList& row : dictionaryRows) {
        hash.addData(QByteArray::number(row.size()));
        for (const QString& form : row)
            addPiece(hash, form);
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

const QString& MigrationDataDigest::current()
{
    static const QString digest = [] {
        QList<QStringList> rows;
        rows.reserve(qsizetype(kTagDictionaryRowCount));
        for (std::size_t i = 0; i < kTagDictionaryRowCount; ++i) {
            const TagDictionaryRow& r = kTagDictionaryRows[i];
            QStringList row;
            // A null form becomes an empty piece, so every row keeps six entries and each form its
            // place.
            for (const char* form : {r.en, r.ru, r.de, r.fr, r.es, r.it})
                row << QString::fromUtf8(form ? form : "");
            rows << row;
        }
        return of(StopWords::table(), rows);
    }();
    return digest;
}

} // namespace kestrum
