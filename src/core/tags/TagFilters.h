#pragma once

#include "platform/PosTagger.h"

#include <QString>
#include <optional>

namespace kestrum {

// The word tests of tag proposal and of the clean-up of stored tags.
class TagFilters {
public:
    // Conjunction, determiner, preposition, pronoun, adverb, particle or
    // interjection; false for an absent class.
    static bool isFunctionClass(std::optional<LexicalClass> lexicalClass);

    // `word` (lower-case) is in the stop-word list of `language`.
    static bool isStopWord(const QString& word, const QString& language);

    // A function word written in the other script than the text's language:
    // a Latin word in a Russian text that is a stop word of en/de/fr/es/it, or
    // a Cyrillic word in a non-Russian text that is a Russian stop word.
    static bool isStopWordForScript(const QString& word, const QString& detectedLanguage);

    // Looks like a Russian infinitive (reflexive ending removed first).
    static bool isRussianVerbInfinitive(const QString& word);

    // A stored tag that is only a stop word of its own script.
    static bool isJunkTag(const QString& tag);
};

} // namespace kestrum
