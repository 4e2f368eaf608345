/*
 * Pins the contents of the stop-word lists and the lookup that reads them. The entries must be
 * lower-case and trimmed, because the lookup compares a word exactly as it is given.
 */
#include "core/tags/StopWords.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(StopWords, SixListsOfTheExpectedSizes)
{
    const auto& table = StopWords::table();
    EXPECT_EQ(table.size(), 6);
    const struct { const char* language; qsizetype size; } sizes[] = {
        {"ru", 420}, {"en", 242}, {"de", 210}, {"fr", 186}, {"es", 211}, {"it", 196}};
    for (const auto& s : sizes)
        EXPECT_EQ(table.value(s.language).size(), s.size) << s.language;
    // The size checks would still pass with a capitalised or padded entry, which a lower-cased,
    // trimmed word could never match.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        for (const QString& word : it.value()) {
            EXPECT_EQ(word, word.toLower()) << it.key().toStdString();
            EXPECT_EQ(word, word.trimmed()) << it.key().toStdString();
        }
    }
}

TEST(StopWords, MatchingIsExactAndPerLanguage)
{
    // Neither case nor accents are folded: "piu" misses "più", and "The" misses "the", so a caller
    // has to lower-case first. A language without a list, such as "pt", gives false.
    const struct { const char* word; const char* language; bool expected; } cases[] = {
        {"the", "en", true},   {"the", "de", false},   {"The", "en", false},
        {"или", "ru", true},   {"или", "en", false},
        {"la", "fr", true},    {"la", "es", true},     {"la", "it", true}, {"la", "en", false},
        {"più", "it", true},   {"piu", "it", false},
        {"für", "de", true},   {"fur", "de", false},
        {"tres", "es", true},  {"tres", "fr", false},  {"très", "fr", true}, {"très", "es", false},
        {"ещё", "ru", true},   {"еще", "ru", true},
        {"va bene", "it", true}, {"quelqu'un", "fr", true}, {"кто-то", "ru", true},
        {"the", "pt", false},  {"", "en", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StopWords::contains(QString::fromUtf8(c.word), c.language), c.expected) << c.word << " " << c.language;
}
