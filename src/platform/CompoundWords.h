#pragma once

#include <QList>
#include <QString>

namespace kestrum {

// Finds the parts of closed compounds ("kochrezept" is "koch" + "rezept"),
// so that a word's head can be matched like a word of its own. Safe to call
// from several threads at once.
class CompoundWords {
public:
    virtual ~CompoundWords();
    // Where the parts after the first begin in `foldedWord` (UTF-16 offsets,
    // ascending, each > 0); empty when the word is not a compound, or is a
    // word of its own in the dictionary.
    virtual QList<qsizetype> partStarts(const QString& foldedWord) const = 0;
};

} // namespace kestrum
