/*
 * Tags whole sentences with the installed Apertium data and checks the class, lemma and position
 * given to chosen words. The language tests go through expectTags, which tags the sentence, looks
 * each expected word up with find and compares the token with the expectation. Tokens carry no
 * text of their own here: a word is cut out of the input by the token's start and length, so a
 * wrong offset shows up as a word not found. The later tests cover offsets, units of several
 * words, unknown words, absent data and extreme input.
 */
#include "platform/apertium/ApertiumPosTagger.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// What one word of a sentence should be tagged as. The word must be spelt as in the sentence,
// capitals included, while the lemma must be in lower case, because expectTags lowers the tagger's
// lemma before comparing.
struct Expect {
    const char* word;
    LexicalClass lexicalClass;
    const char* lemma;
};

// Returns the first token whose span in the text equals the word, case included, or null. The
// pointer goes into the caller's list, so that list must outlive it and stay unchanged. A word
// that occurs twice can be checked at its first place only.
const PosToken* find(const QString& text, const QList<PosToken>& tokens, const QString& word)
{
    for (const PosToken& t : tokens) {
        if (text.mid(t.start, t.length) == word)
            return &t;
    }
    return nullptr;
}

void expectTags(const char* language, const char* sentence, std::initializer_list<Expect> expected)
{
    ApertiumPosTagger tagger;
    // Absent language data fails the test instead of skipping it. The ASSERT macros return from
    // this helper alone, so code placed after a call to it would still run.
    ASSERT_TRUE(tagger.supports(language)) << "Apertium data for " << language << " is not installed";
    const QString text = QString::fromUtf8(sentence);
    const QList<PosToken> tokens = tagger.tag(text, language);
    ASSERT_FALSE(tokens.isEmpty()) << language;
    for (const Expect& e : expected) {
        const PosToken* t = find(text, tokens, QString::fromUtf8(e.word));
        ASSERT_NE(t, nullptr) << language << ": " << e.word;
        EXPECT_EQ(t->lexicalClass, e.lexicalClass) << language << ": " << e.word;
        EXPECT_EQ(t->lemma.toLower(), QString::fromUtf8(e.lemma)) << language << ": " << e.word;
    }
}

} // namespace

TEST(ApertiumPosTagger, English)
{
    expectTags("en", "The gardens of the old city are beautiful.",
               {{"gardens", LexicalClass::Noun, "garden"},
                {"old", LexicalClass::Adjective, "old"},
                {"The", LexicalClass::Determiner, "the"},
                {"of", LexicalClass::Preposition, "of"},
                {"are", LexicalClass::Verb, "be"}});
}

TEST(ApertiumPosTagger, Spanish)
{
    expectTags("es", "Los jardines de la ciudad antigua son hermosos.",
               {{"jardines", LexicalClass::Noun, "jardín"},
                {"antigua", LexicalClass::Adjective, "antiguo"},
                {"de", LexicalClass::Preposition, "de"}});
}

TEST(ApertiumPosTagger, French)
{
    expectTags("fr", "Les jardins de la ville sont magnifiques.",
               {{"jardins", LexicalClass::Noun, "jardin"},
                {"magnifiques", LexicalClass::Adjective, "magnifique"},
                {"Les", LexicalClass::Determiner, "le"}});
}

TEST(ApertiumPosTagger, Italian)
{
    // "della" joins a preposition and an article in one word; it is expected as one token with the
    // class and lemma of its first part, "di".
    expectTags("it", "I giardini della città vecchia sono bellissimi.",
               {{"giardini", LexicalClass::Noun, "giardino"},
                {"vecchia", LexicalClass::Adjective, "vecchio"},
                {"della", LexicalClass::Preposition, "di"}});
}

TEST(ApertiumPosTagger, Russian)
{
    // Two sentences in one text: the last three expectations lie in the second one, so tagging has
    // to carry on past the first full stop.
    expectTags("ru", "Сады старого города прекрасны. Я работаю над новым дизайном.",
               {{"Сады", LexicalClass::Noun, "сад"},
                {"старого", LexicalClass::Adjective, "старый"},
                {"дизайном", LexicalClass::Noun, "дизайн"},
                {"над", LexicalClass::Preposition, "над"},
                {"работаю", LexicalClass::Verb, "работать"}});
}

TEST(ApertiumPosTagger, OffsetsPointAtTheWords)
{
    ApertiumPosTagger tagger;
    ASSERT_TRUE(tagger.supports("en"));
    const QString text = QStringLiteral("  [Cats] & <dogs>\n\n  {birds} — 42 fish.");
    const QList<PosToken> tokens = tagger.tag(text, "en");
    QStringList words;
    for (const PosToken& t : tokens)
        words << text.mid(t.start, t.length);
    // Brackets, the ampersand, the dash and the full stop give no tokens, but the number does. As
    // the words are cut from the untouched text, the leading spaces and the blank line must still
    // count in the offsets.
    EXPECT_EQ(words, QStringList({"Cats", "dogs", "birds", "42", "fish"}));
}

TEST(ApertiumPosTagger, MultiwordUnitsBecomeOneTokenPerWord)
{
    ApertiumPosTagger tagger;
    ASSERT_TRUE(tagger.supports("es"));
    const QString text = QStringLiteral("Es un sitio web nuevo.");
    const QList<PosToken> tokens = tagger.tag(text, "es");
    const PosToken* sitio = find(text, tokens, "sitio");
    const PosToken* web = find(text, tokens, "web");
    ASSERT_NE(sitio, nullptr);
    ASSERT_NE(web, nullptr);
    // The phrase may come from the analyser as one unit, yet each word needs a token with its own
    // span and lemma, so that a lookup of "web" alone succeeds.
    EXPECT_EQ(sitio->lexicalClass, LexicalClass::Noun);
    EXPECT_EQ(sitio->lemma, "sitio");
    EXPECT_EQ(web->lemma, "web");
}

TEST(ApertiumPosTagger, UnknownWordsHaveNoClass)
{
    ApertiumPosTagger tagger;
    const QString text = QStringLiteral("The zxqvortex is here.");
    const QList<PosToken> tokens = tagger.tag(text, "en");
    const PosToken* unknown = find(text, tokens, "zxqvortex");
    ASSERT_NE(unknown, nullptr);
    // An unknown word still gets a token with its span; just the class is unset and the lemma
    // empty. Callers must therefore test the optional before reading it.
    EXPECT_FALSE(unknown->lexicalClass.has_value());
    EXPECT_TRUE(unknown->lemma.isEmpty());
}

TEST(ApertiumPosTagger, UnsupportedOrMissingData)
{
    ApertiumPosTagger tagger;
    EXPECT_FALSE(tagger.supports("de"));
    EXPECT_TRUE(tagger.tag("Die Gärten", "de").isEmpty());
    // A data directory that does not exist looks to the caller like an unsupported language:
    // supports says no and tag gives an empty list.
    ApertiumPosTagger nowhere(QStringLiteral("/nonexistent"));
    EXPECT_FALSE(nowhere.supports("en"));
    EXPECT_TRUE(nowhere.tag("The gardens", "en").isEmpty());
}

TEST(ApertiumPosTagger, BadInputIsSaneAndQuick)
{
    ApertiumPosTagger tagger;
    EXPECT_TRUE(tagger.tag("", "en").isEmpty());
    EXPECT_TRUE(tagger.tag("   \n\t ", "en").isEmpty());

    // One endless "word" is blanked before the analyser sees it (its time
    // is a benchmark's matter, not a test's: under the sanitizers it varies).
    QString junk = QString(200000, u'a');
    junk += QStringLiteral(" garden");
    const QList<PosToken> tokens = tagger.tag(junk, "en");
    ASSERT_EQ(tokens.size(), 1);
    // Blanking must keep the length of the text: "garden" is found only if its token starts at
    // 200001, after 200000 letters and one space.
    EXPECT_EQ(junk.mid(tokens[0].start, tokens[0].length), "garden");
}
