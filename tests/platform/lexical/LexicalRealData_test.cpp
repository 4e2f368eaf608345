#include "LexicalTestSupport.h"

#include "platform/lexical/LexicalSentenceEmbedder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using kestrum::test::cosineOf;
using namespace kestrum::lexical;

namespace {

// The lexicons of the six interface languages, built once for this program
// from the packages installed on the machine.
class RealLexicons : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cache = new QTemporaryDir;
        LexicalEmbedderOptions o;
        o.cacheDirectory = s_cache->path();
        s_embedder = new LexicalSentenceEmbedder(o);
        std::vector<std::thread> builds;
        for (const char* lang : {"de", "en", "ru", "fr", "es", "it"})
            builds.emplace_back([lang] { s_embedder->prepare(QString::fromLatin1(lang)); });
        for (auto& t : builds)
            t.join();
    }
    static void TearDownTestSuite()
    {
        delete s_embedder;
        delete s_cache;
    }
    static QTemporaryDir* s_cache;
    static LexicalSentenceEmbedder* s_embedder;
};

QTemporaryDir* RealLexicons::s_cache = nullptr;
LexicalSentenceEmbedder* RealLexicons::s_embedder = nullptr;

struct Row {
    const char* lang;
    const char* word;
    const char* related;   // synonym, or a generic term where the data has them
    const char* unrelated;
};

const Row kRows[] = {
    {"en", "car", "automobile", "banana"},
    {"en", "doctor", "physician", "cloud"},
    {"en", "oak", "tree", "sugar"},          // hypernym (WordNet)
    {"ru", "врач", "доктор", "облако"},
    {"ru", "автомобиль", "машина", "банан"},
    // Words the Russian thesaurus and the English list lack, reached through
    // the German, French and Italian lists.
    {"ru", "чеснок", "лук", "автобус"},
    {"ru", "кафе", "ресторан", "облако"},
    {"de", "Arzt", "Doktor", "Wolke"},
    {"de", "Auto", "Wagen", "Banane"},
    {"de", "Hund", "Haustier", "Steuer"},    // generic term (Oberbegriff)
    {"fr", "médecin", "docteur", "nuage"},
    {"fr", "voiture", "automobile", "banane"},
    {"es", "médico", "doctor", "nube"},
    {"es", "coche", "automóvil", "plátano"},
    {"it", "medico", "dottore", "nuvola"},
    {"it", "automobile", "macchina", "banana"},
};

} // namespace

TEST_F(RealLexicons, SixInterfaceLanguagesAreServed)
{
    for (const char* lang : {"ru", "en", "de", "fr", "es", "it"}) {
        EXPECT_TRUE(s_embedder->hasLanguage(QString::fromLatin1(lang))) << lang;
        EXPECT_TRUE(s_embedder->prepare(QString::fromLatin1(lang))) << lang;
    }
}

TEST_F(RealLexicons, RelatedWordsScoreHigherThanUnrelatedOnes)
{
    for (const Row& r : kRows) {
        const QString lang = QString::fromLatin1(r.lang);
        const auto w = s_embedder->vector(QString::fromUtf8(r.word), lang);
        const double related = cosineOf(w, s_embedder->vector(QString::fromUtf8(r.related), lang));
        const double unrelated = cosineOf(w, s_embedder->vector(QString::fromUtf8(r.unrelated), lang));
        EXPECT_GT(related, unrelated) << r.lang << " " << r.word << " / " << r.related << " / " << r.unrelated;
    }
}

namespace {

// A short query, a prompt on its subject that shares no word with it (the
// link is in the definitions, the hypernyms or the parts of a compound), and
// a prompt on another subject.
struct QueryRow {
    const char* lang;
    const char* query;
    const char* relevant;
    const char* unrelated;
};

const QueryRow kQueries[] = {
    {"en", "garlic", "seasoning for a stew", "repair the bicycle chain"},
    {"en", "hotel in Rome", "a cheap place to stay near the Colosseum", "fix the error in this function"},
    {"en", "puppy training", "teach my young dog to walk on a leash", "write a poem about the sea"},
    {"de", "Schlafprobleme", "Ich kann nachts nicht schlafen und bin morgens müde", "Erkläre die Steuererklärung"},
    {"de", "Nudelrezept", "Spaghetti mit Knoblauch und Olivenöl kochen", "Einen Brief an den Vermieter schreiben"},
    {"de", "Arzt", "das Krankenhaus und die Krankheit", "die elektrische Gitarre"},
    {"fr", "dressage de chiot", "apprendre à mon jeune chien à marcher en laisse", "écrire un poème sur la mer"},
    {"fr", "médecin", "l'hôpital et la maladie", "la guitare électrique"},
    {"es", "médico", "el hospital y la enfermedad", "la guitarra eléctrica"},
    {"it", "addestrare un cucciolo", "insegnare al mio cane giovane a camminare al guinzaglio",
     "scrivere una poesia sul mare"},
    {"it", "medico", "l'ospedale e la malattia", "la chitarra elettrica"},
    {"ru", "чеснок", "приправа для супа", "починить цепь велосипеда"},
    {"ru", "врач", "больница и болезнь", "электрогитара"},
};

} // namespace

TEST_F(RealLexicons, ShortQueryScoresHigherWithAPromptOnItsSubject)
{
    for (const QueryRow& r : kQueries) {
        const QString lang = QString::fromLatin1(r.lang);
        const auto q = s_embedder->vector(QString::fromUtf8(r.query), lang);
        const double relevant = cosineOf(q, s_embedder->vector(QString::fromUtf8(r.relevant), lang));
        const double unrelated = cosineOf(q, s_embedder->vector(QString::fromUtf8(r.unrelated), lang));
        EXPECT_GT(relevant, unrelated) << r.lang << " " << r.query;
    }
}

TEST_F(RealLexicons, GermanCompoundMeansItsParts)
{
    // "Schlafprobleme" is in no source; its parts are.
    const auto compound = s_embedder->vector(QStringLiteral("Schlafprobleme"), QStringLiteral("de"));
    const auto parts = s_embedder->vector(QStringLiteral("Schlaf Probleme"), QStringLiteral("de"));
    const auto other = s_embedder->vector(QStringLiteral("Steuer"), QStringLiteral("de"));
    ASSERT_TRUE(compound.has_value());
    EXPECT_GT(cosineOf(compound, parts), 0.8);
    EXPECT_GT(cosineOf(compound, parts), cosineOf(compound, other));
}

TEST_F(RealLexicons, EnglishTextStaysBelowTheCategoryThresholdInAnotherLanguage)
{
    // English loanwords reach English meanings in the other lexicons, but an
    // English text counts as unknown there: it keeps a small shared
    // component and does not reach the category threshold against a French
    // text on the same subject.
    const auto french = s_embedder->vector(QStringLiteral("recette de pâtes à l'ail"), QStringLiteral("fr"));
    const auto english = s_embedder->vector(QStringLiteral("pasta recipe with garlic"), QStringLiteral("fr"));
    ASSERT_TRUE(french.has_value());
    ASSERT_TRUE(english.has_value());
    EXPECT_LT(cosineOf(french, english), 0.36);
}

TEST_F(RealLexicons, WordOnlyAThirdLanguageTranslatesHasItsMeaning)
{
    // "cachorro" is in neither Spanish-English list, only in the
    // German-Spanish one (Welpe -> puppy); with no meaning it would be as
    // far from "perro" as from "impuesto", give or take a hash collision.
    const QString es = QStringLiteral("es");
    const auto puppy = s_embedder->vector(QStringLiteral("cachorro"), es);
    const double dog = cosineOf(puppy, s_embedder->vector(QStringLiteral("perro"), es));
    const double tax = cosineOf(puppy, s_embedder->vector(QStringLiteral("impuesto"), es));
    EXPECT_GT(dog - tax, 0.03) << dog << " " << tax;
}

TEST_F(RealLexicons, LoanwordReachesItsEnglishMeaning)
{
    // "yoga" is in no French or Italian source; through English it is a
    // discipline of body and mind.
    for (const char* lang : {"fr", "it"}) {
        const QString l = QString::fromLatin1(lang);
        const auto yoga = s_embedder->vector(QStringLiteral("yoga"), l);
        const auto other = s_embedder->vector(QStringLiteral("xqzvw"), l);
        ASSERT_TRUE(yoga.has_value()) << lang;
        ASSERT_TRUE(other.has_value()) << lang;
        // An unknown word is one hashed number; a loanword has meanings.
        qsizetype yogaNonZero = 0, otherNonZero = 0;
        for (double x : *yoga)
            yogaNonZero += x != 0;
        for (double x : *other)
            otherNonZero += x != 0;
        EXPECT_GT(yogaNonZero, 5 * otherNonZero) << lang;
    }
}
