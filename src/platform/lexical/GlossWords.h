#pragma once

#include "WordNetDatabase.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrum::lexical {

// The content words of every WordNet definition and example ("garlic":
// "aromatic bulb used as seasoning"), as English stems with an idf weight
// over all definitions. Two words whose definitions share words are related
// even when WordNet links them by no pointer ("hotel" and "stay" through
// "lodging"), which is what short queries against longer prompts need.
class GlossWords {
public:
    using Word = std::pair<std::uint64_t, float>; // stem hash, weight (unit length per synset)

    // `prefix` names the feature space of the stems (LexicalText::hash);
    // `withMembers` also counts the synset's own words as definition words,
    // for languages that reach WordNet through translations.
    GlossWords(const WordNetDatabase& wordNet, QStringView prefix, bool withMembers);

    // The weighted stems of `synset`; empty for an unknown one.
    const std::vector<Word>& words(WordNetDatabase::SynsetId synset) const;

private:
    std::unordered_map<WordNetDatabase::SynsetId, std::vector<Word>> m_words;
    std::vector<Word> m_none;
};

} // namespace kestrum::lexical
