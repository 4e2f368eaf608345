/*
 * Tests the checks that keep unsuitable words out of the tags: by word class, by the ending of a
 * Russian infinitive, and by stop-word lists picked through the script of the word. They look at
 * one word or tag at a time and need no tagger or store.
 */
#include "core/tags/TagFilters.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(TagFilters, FunctionClasses)
{
    for (LexicalClass c : {LexicalClass::Conjunction, LexicalClass::Determiner, LexicalClass::Preposition,
                           LexicalClass::Pronoun, LexicalClass::Adverb, LexicalClass::Particle,
                           LexicalClass::Interjection})
        EXPECT_TRUE(TagFilters::isFunctionClass(c)) << int(c);
    for (LexicalClass c : {LexicalClass::Noun, LexicalClass::Verb, LexicalClass::Adjective, LexicalClass::Number,
                           LexicalClass::Idiom, LexicalClass::OtherWord})
        EXPECT_FALSE(TagFilters::isFunctionClass(c)) << int(c);
    // A word the tagger could not classify is not treated as a function word, so this check alone
    // does not reject it.
    EXPECT_FALSE(TagFilters::isFunctionClass(std::nullopt));
}

TEST(TagFilters, RussianInfinitives)
{
    // Only the spelling is judged, so the noun "сеть" counts as an infinitive. "сеться" loses
    // "ся", leaving "сеть", which ends in "еть"; "ся" alone leaves nothing and fails.
    const struct { const char* word; bool expected; } cases[] = {
        {"учиться", true}, {"сеть", true}, {"идти", true}, {"делать", true}, {"смеяться", true},
        {"книга", false},  {"дизайн", false}, {"ся", false}, {"", false},
        {"сеться", true},  // the reflexive ending goes once, then "еть"
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagFilters::isRussianVerbInfinitive(QString::fromUtf8(c.word)), c.expected) << c.word;
}

TEST(TagFilters, StopWordsAcrossScripts)
{
    // This covers the lists of the other script: for Russian text a Latin word is tried against
    // the Latin-script languages, so even German "für" matches, and for the others a Cyrillic word
    // is tried against Russian. Text with both scripts or neither gives false.
    const struct { const char* word; const char* language; bool expected; } cases[] = {
        {"the", "ru", true},   {"für", "ru", true},  {"design", "ru", false},
        {"или", "en", true},   {"или", "de", true},  {"дизайн", "en", false},
        {"the", "en", false},  {"или", "ru", false}, // the plain list test catches those
        {"theили", "ru", false}, {"theили", "en", false}, // both scripts
        {"123", "ru", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagFilters::isStopWordForScript(QString::fromUtf8(c.word), c.language), c.expected)
            << c.word << " " << c.language;
}

TEST(TagFilters, JunkTags)
{
    // No language is passed, so the script of the tag has to choose the lists. False only means
    // not recognised as junk: "123" and "of" are left undecided here, not approved as tags.
    const struct { const char* tag; bool expected; } cases[] = {
        {"123", false},         // no letter
        {"of", false},          // Latin, two characters
        {"дизайнthe", false},   // both scripts
        {"design", false},
        {" Для ", true},        // trimmed and lower-cased
        {"With", true},
        {"va bene", true},      // multi-word entry
        {"ещё", true},
        {"日本", false},          // letters of neither script
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagFilters::isJunkTag(QString::fromUtf8(c.tag)), c.expected) << c.tag;
}
