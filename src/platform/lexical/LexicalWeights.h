#pragma once

#include <cstdint>

namespace kestrum::lexical {

// How much each kind of lexical evidence counts in a word's vector, and how
// the word vectors add up to a sentence vector. Changing a value changes the
// compiled lexicon, so `version` is part of the cache signature.
struct LexicalWeights {
    std::uint32_t version = 13;
    std::uint32_t dimension = 2048;
    int maxFeaturesPerWord = 64;

    // Shares of the three blocks of evidence in a word's vector: the word's
    // own lemma (stem), its thesaurus groups, its WordNet meanings.
    double own = 0.45;
    double thesaurus = 0.5;
    double wordNet = 0.75;
    // The words of the definitions of a word's senses (and, weaker, of their
    // hypernyms): second-order evidence that links words of one topic.
    double gloss = 0.6;
    double glossWord = 1.0;
    double glossHypernym = 0.5;
    int glossHypernymDepth = 1;
    // Thesaurus: the other words of a meaning group, the group itself, and
    // the group's generic terms.
    double synonym = 0.5;
    double group = 0.5;
    double generic = 0.45;
    // WordNet: the synset, its hypernyms (decaying per level), topic domains,
    // derivations and attributes, the lexicographer file, and the other
    // words of the synset.
    double synset = 0.8;
    double hypernymDecay = 0.7;
    int hypernymDepth = 4;
    double domain = 0.7;
    double related = 0.4;
    double lexFile = 0.12;
    double synsetMember = 0.45;
    int maxSenses = 5;
    // Meanings reached through a bilingual list are less certain.
    double translation = 0.7;
    int maxTranslations = 6;
    // Exponent of the idf-like weight ln(1 + N/df) of each feature.
    double idfPower = 0.5;
    // Words every prompt uses.
    double requestWord = 0.25;
    // A word listed under many meanings (many thesaurus groups, many senses)
    // says less about a text than a specific one: its vector is scaled by
    // (specificWords / distinct features)^generalityPower, at most 1, at
    // least minimumSpecificity.
    double specificWords = 40.0;
    double generalityPower = 0.5;
    double minimumSpecificity = 0.3;
    // Sentence: weight of the modifiers of a split compound (the head has 1).
    double compoundModifier = 0.7;
    // Sentence: weight of the English meanings of a Latin-script word the
    // language's own lexicon lacks (0: none).
    double loanword = 1.0;
    // Sentence: weight of a word the lexicon does not know (names, code terms).
    double unknownWord = 0.9;
    // Share of the mean word vector taken off the sentence vector.
    double centring = 0.0;
    // Length of the component all texts of a language share (dimension 0).
    double sharedComponent = 0.52;
    // The shared component grows with the share of the text's words the
    // lexicon knows, raised to this power: below 1 a name or a term of art
    // in a query costs it less of the base.
    double sharedCoveragePower = 0.5;
};

} // namespace kestrum::lexical
