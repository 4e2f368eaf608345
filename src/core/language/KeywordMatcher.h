#pragma once

#include "platform/CompoundWords.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kestrum {

// Finds category keywords in one folded text. A keyword counts as a word of
// its own: where a word, or a part of a closed compound, begins with it, and
// where that word then ends, or goes on only with an inflection ending
// ("recipes", "кода", "Rezepten"). So a compound counts by its head, which
// names what it is ("Koch|rezept"), not by a part before another
// ("Photo|synthese"). A word that merely begins with the keyword's letters
// does not count: "fraud" holds no "frau", "essential" no "essen",
// "photosynthesis" no "photo", "cuisine" no "ui".
class KeywordMatcher {
public:
    // `compounds` may be null: then only whole words and their endings count.
    KeywordMatcher(const QString& foldedText, const CompoundWords* compounds);

    bool contains(const QString& foldedKeyword);

private:
    bool startsAWord(qsizetype at, char32_t keywordStart) const;
    bool endsAWord(qsizetype end, char32_t keywordEnd);
    // Whether a part of a closed compound begins at `at` inside a word.
    bool partStartsAt(qsizetype at);

    const QString& m_text;
    const CompoundWords* m_compounds;
    // word -> where its parts begin
    QHash<QString, QList<qsizetype>> m_parts;
};

} // namespace kestrum
