/*
 * Checks the word class and lemma given to words of German and Russian sentences, and the empty
 * answers for what the tagger does not serve. A helper tags a whole sentence and returns the
 * results keyed by the word as written, so the tests can look up single words. The German cases
 * turn on capital letters and sentence starts, the Russian ones on inflected forms. The German and
 * Russian tests need the installed Hunspell dictionaries.
 */
#include "platform/hunspell/HunspellPosTagger.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The class is empty for a token the tagger could not class. Looking up a word that is not in the
// map gives the same empty class and an empty lemma, so an expected noun that was never found
// fails the test.
struct Tagged {
    std::optional<LexicalClass> lexicalClass;
    QString lemma;
};

// Token positions count QString characters, not UTF-8 bytes, so the text is converted once and cut
// from that same string. Keys keep their case: "Die" and "die" are two entries. A word that occurs
// twice keeps its last tag.
QHash<QString, Tagged> tagWords(const char* language, const char* sentence)
{
    HunspellPosTagger tagger;
    const QString text = QString::fromUtf8(sentence);
    QHash<QString, Tagged> out;
    for (const PosToken& t : tagger.tag(text, language))
        out.insert(text.mid(t.start, t.length), Tagged{t.lexicalClass, t.lemma});
    return out;
}

} // namespace

TEST(HunspellPosTagger, GermanNounsByCapitalisation)
{
    ASSERT_TRUE(HunspellPosTagger().supports("de")) << "hunspell-de-de is not installed";
    const auto words = tagWords("de", "Die Häuser der Stadt haben schöne Gärten. Bilder zeigen die Entwicklung.");
    EXPECT_EQ(words.value("Häuser").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("Häuser").lemma, "Haus");
    EXPECT_EQ(words.value("Stadt").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("Stadt").lemma, "Stadt");
    // Sentence start: a noun the dictionary knows as one.
    EXPECT_EQ(words.value("Bilder").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("Bilder").lemma, "Bild");
    // Derived from a verb, but the noun itself is the tag.
    EXPECT_EQ(words.value("Entwicklung").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("Entwicklung").lemma, "Entwicklung");
    // Sentence start, but an article.
    EXPECT_NE(words.value("Die").lexicalClass, LexicalClass::Noun);
    EXPECT_NE(words.value("haben").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("schöne").lexicalClass, LexicalClass::Adjective);
    EXPECT_EQ(words.value("schöne").lemma, QString::fromUtf8("schön"));
}

// Inside a sentence a capital letter is enough for a noun. With no stem to go back to, the lemma
// is the word itself.
TEST(HunspellPosTagger, GermanUnknownCapitalisedWordsAndAcronyms)
{
    const auto words = tagWords("de", "Wir nutzen Kubernetesdienste und die API.");
    EXPECT_EQ(words.value("Kubernetesdienste").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("Kubernetesdienste").lemma, "Kubernetesdienste");
    EXPECT_EQ(words.value("API").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("API").lemma, "API");
    EXPECT_NE(words.value("und").lexicalClass, LexicalClass::Noun);
}

// The words need not form a sentence: each is classed by its own form. "Нашей" has a capital only
// because it comes first, and must not become a noun for it.
TEST(HunspellPosTagger, RussianStemsAndPronouns)
{
    ASSERT_TRUE(HunspellPosTagger().supports("ru")) << "hunspell-ru is not installed";
    const auto words = tagWords("ru", "Нашей компании нужны кошками красивыми");
    EXPECT_EQ(words.value("Нашей").lexicalClass, LexicalClass::Pronoun);
    EXPECT_EQ(words.value("кошками").lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(words.value("кошками").lemma, QString::fromUtf8("кошка"));
    EXPECT_EQ(words.value("красивыми").lexicalClass, LexicalClass::Adjective);
    EXPECT_EQ(words.value("красивыми").lemma, QString::fromUtf8("красивый"));
}

TEST(HunspellPosTagger, OtherLanguagesAndMissingDictionaries)
{
    HunspellPosTagger tagger;
    // An unsupported language gives an empty list, not tokens without a class.
    EXPECT_FALSE(tagger.supports("en"));
    EXPECT_TRUE(tagger.tag("some text", "en").isEmpty());
    // The argument replaces the folder where dictionaries are looked for, so German is missing
    // here even on a machine that has it.
    HunspellPosTagger nowhere(QStringLiteral("/nonexistent"));
    EXPECT_FALSE(nowhere.supports("de"));
    EXPECT_TRUE(nowhere.tag("Die Häuser", "de").isEmpty());
    EXPECT_TRUE(tagger.tag("", "de").isEmpty());
}
