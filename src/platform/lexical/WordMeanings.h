#pragma once

#include "LexicalWeights.h"
#include "LexiconCollector.h"
#include "WordNetDatabase.h"

#include <QString>

#include <cstdint>

namespace kestrum::lexical {

class GlossWords;

// The meaning features a word gathers from the thesaurus (its groups, their
// other words and generic terms) and from WordNet (synsets, hypernyms,
// domains, related synsets and the words of their definitions).
class WordMeanings {
public:
    // Every group of the MyThes thesaurus at `path`.
    static void addThesaurus(LexiconCollector& c, const QString& path, const LexicalWeights& w);
    // The WordNet senses of the English `lemma` for entry `e`, scaled by
    // `scale`; `ownLanguage`: the synset's other words count as synonyms
    // (English only; other languages see them as translations).
    static void addWordNet(LexiconCollector& c, std::uint32_t e, const WordNetDatabase& wn, const GlossWords* glosses,
                           const QString& lemma, double scale, bool ownLanguage, const LexicalWeights& w);
};

} // namespace kestrum::lexical
