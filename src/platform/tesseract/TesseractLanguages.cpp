/*
 * Turns our language codes into the names that Tesseract's data files and the keys of leased
 * engines are built from.
 */
#include "TesseractLanguages.h"

#include <QHash>

namespace kestrum::TesseractLanguages {

QString name(const QString& code)
{
    static const QHash<QString, QString> names{
        {"ru", "rus"}, {"en", "eng"}, {"de", "deu"},          {"fr", "fra"},          {"es", "spa"},
        {"it", "ita"}, {"pt", "por"}, {"zh-Hans", "chi_sim"}, {"zh-Hant", "chi_tra"}, {"ja", "jpn"},
        {"ko", "kor"}, {"ar", "ara"}, {"uk", "ukr"},
    };
    return names.value(code);
}

QString setName(const QStringList& codes)
{
    QStringList names;
    // An unmapped code still adds an empty name: {"en", "xx"} gives "eng+".
    for (const QString& code : codes)
        names << name(code);
    // Order counts: "eng+deu" and "deu+eng" key two separate engines.
    return names.join(QChar(u'+'));
}

} // namespace kestrum::TesseractLanguages
