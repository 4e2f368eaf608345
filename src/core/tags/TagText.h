#pragma once

#include <QString>
#include <QStringView>

namespace kestrum {

// Character tests shared by tag proposal, dictionary and migrations.
class TagText {
public:
    // А..я plus Ё and ё.
    static bool isCyrillicLetter(char32_t c) { return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451; }
    // "A".."z", which includes the six characters between "Z" and "a".
    static bool isLatinLetter(char32_t c) { return c >= 0x41 && c <= 0x7A; }

    static bool containsCyrillic(QStringView text);
    static bool containsLatin(QStringView text);
    // Any scalar of the Unicode letter (L*) or mark (M*) categories.
    static bool containsLetter(QStringView text);

    // User-perceived characters (grapheme clusters).
    static qsizetype graphemeCount(QStringView text);
    // graphemeCount(text) >= n, without walking more of the text than needed.
    static bool hasAtLeastGraphemes(QStringView text, qsizetype n);

    // Trimmed of white space and line breaks at both ends.
    static QString trimmed(const QString& text) { return text.trimmed(); }
    // Locale-independent Unicode lower-case mapping.
    static QString lowered(const QString& text) { return text.toLower(); }
};

} // namespace kestrum
