#pragma once

#include <QString>

namespace kestrum {

// Inflected Russian pronouns and pronominal adjectives ("нашей", "которому",
// "всех"). Dictionaries list many of them as plain words, which would make
// them look like nouns to a tagger that only knows stems.
class RussianPronouns {
public:
    // `word` must be lower-case.
    static bool contains(const QString& word);
};

} // namespace kestrum
