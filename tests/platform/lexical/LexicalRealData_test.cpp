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
