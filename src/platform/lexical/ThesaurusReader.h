#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrum::lexical {

// One meaning group of a thesaurus entry: the headword and its synonyms;
// generic terms (hypernyms) apart. Antonyms are left out.
struct ThesaurusGroup {
    QString headword;
    QStringList synonyms;
    QStringList genericTerms;
};

// Reads the data file (.dat) of a MyThes thesaurus as shipped by the
// mythes-* packages: an encoding line, then "word|n" followed by n lines
// "(part of speech)|term|term (marker)|...".
class ThesaurusReader {
public:
    // Calls `group` for every meaning group; false when the file cannot be read.
    static bool read(const QString& path, const std::function<void(const ThesaurusGroup&)>& group);
};

} // namespace kestrum::lexical
