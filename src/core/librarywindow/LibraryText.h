#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// How the library window compares texts. Search matching is case-insensitive
// and canonical-equivalence aware, but diacritics count ("e" does not find
// "é"). Name lists are ordered case-insensitively in the user's locale.
class LibraryText {
public:
    // The form in which containment is tested: case-folded, then composed.
    static QString searchForm(const QString& text);
    // Whether `foldedNeedle` (a searchForm) occurs in `foldedHaystack`.
    static bool contains(const QString& foldedHaystack, const QString& foldedNeedle);
    // Ascending, letter case ignored; names that compare equal keep their order.
    static void sortNames(QStringList& names);
    // Negative, zero or positive like a locale-aware, case-insensitive compare.
    static int compareNames(const QString& a, const QString& b);
};

} // namespace kestrum
