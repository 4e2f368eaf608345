#pragma once

#include "LexicalSources.h"
#include "LexicalWeights.h"
#include "LexiconFile.h"

#include <atomic>
#include <optional>

namespace kestrum::lexical {

// Compiles one language's lexicon from its installed sources: every known
// word gets a short, idf-weighted, hashed feature vector made of its lemma,
// its thesaurus meaning groups and, through WordNet (directly for English,
// through bilingual lists for other languages), its synsets, hypernyms and
// topic domains.
class LexiconBuilder {
public:
    explicit LexiconBuilder(LexicalWeights weights = {});

    // Nothing when no source could be read, or once `quit` is set.
    std::optional<LexiconImage> build(const LexicalSources& sources, const std::atomic<bool>* quit = nullptr) const;

private:
    LexicalWeights m_weights;
};

} // namespace kestrum::lexical
