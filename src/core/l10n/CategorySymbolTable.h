#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kestrum {

// The fixed data behind category icons: keyword rows tried in order, the
// symbol of each inferred category key, and the symbols the icon picker offers.
class CategorySymbolTable {
public:
    CategorySymbolTable() = delete;

    struct KeywordRow {
        QString symbol;
        // Lower case. Keywords shorter than three characters match whole
        // words only; longer ones match anywhere in the name.
        QStringList keywords;
    };

    static const QList<KeywordRow>& keywordSymbols();
    // Category key of the inference -> symbol; "general" has none.
    static const QMap<QString, QString>& domainSymbols();
    // In the order the picker shows them.
    static const QStringList& pickerSymbols();
    // The last resort of every resolution.
    static QString fallbackSymbol(); // "folder.fill"
};

} // namespace kestrum
