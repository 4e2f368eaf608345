#include "core/tags/TagProposer.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakePosTagger.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

constexpr auto N = LexicalClass::Noun;
constexpr auto Adj = LexicalClass::Adjective;
constexpr auto V = LexicalClass::Verb;

struct Fixture {
    std::shared_ptr<FakeLanguageRecognizer> recognizer = std::make_shared<FakeLanguageRecognizer>();
    std::shared_ptr<FakePosTagger> tagger = std::make_shared<FakePosTagger>();
    TagProposer proposer{recognizer, tagger};

    Fixture()
    {
        recognizer->setFallback(QString("en"));
        for (const char* l : {"ru", "en", "de", "fr", "es", "it"})
            tagger->addLanguage(l);
    }
    void word(const char* language, const char* w, std::optional<LexicalClass> c, const char* lemma = "")
    {
        tagger->setWord(language, QString::fromUtf8(w), c, QString::fromUtf8(lemma));
    }
};

} // namespace

TEST(TagProposer, FrequencyThenFirstAppearance)
{
    Fixture f;
    f.tagger->setUnknownClass(N);
    EXPECT_EQ(f.proposer.rankCandidates("apple pear apple plum pear apple", "en"),
              QStringList({"apple", "pear", "plum"}));
    EXPECT_EQ(f.proposer.rankCandidates("plum pear apple", "en"), QStringList({"plum", "pear", "apple"}));
}

TEST(TagProposer, OnlyNounsAndAdjectivesOfThreeOrMoreCharactersWithALetter)
{
    Fixture f;
    f.word("en", "garden", N);
    f.word("en", "green", Adj);
    f.word("en", "running", V);
    f.word("en", "ai", N);
    f.word("en", "2024", N);
    f.word("en", "h264", N);
    f.word("en", "quickly", LexicalClass::Adverb);
    f.word("en", "mystery", std::nullopt);
    EXPECT_EQ(f.proposer.rankCandidates("garden green running ai 2024 h264 quickly mystery", "en"),
              QStringList({"garden", "green", "h264"}));
}

TEST(TagProposer, BothTaggersMustAgreeOnFunctionWords)
{
    // A Cyrillic text is Russian for the ranking (tagger B), while the
    // recogniser takes it for English (tagger A).
    Fixture f;
    f.recognizer->setFallback(QString("en"));
    // tagger A calls it a noun, tagger B a pronoun: rejected.
    f.word("en", "zorg", N);
    f.word("ru", "zorg", LexicalClass::Pronoun);
    // tagger A knows nothing, tagger B says noun: accepted.
    f.word("en", "кошка", std::nullopt);
    f.word("ru", "кошка", N);
    // tagger A says verb, tagger B says adjective: accepted.
    f.word("en", "blorp", V);
    f.word("ru", "blorp", Adj);
    // tagger A says verb, tagger B says verb: rejected.
    f.word("en", "flim", V);
    f.word("ru", "flim", V);
    EXPECT_EQ(f.proposer.rankCandidates("zorg кошка blorp flim", "ru"), QStringList({"кошка", "blorp"}));
    EXPECT_EQ(f.tagger->calls().count("ru"), 1);
    EXPECT_EQ(f.tagger->calls().count("en"), 1);
}

TEST(TagProposer, OneAnalysisWhenBothTaggersShareTheLanguage)
{
    Fixture f;
    f.word("en", "garden", N);
    f.proposer.rankCandidates("garden garden", "en");
    EXPECT_EQ(f.tagger->calls(), QStringList({"en"}));
}

TEST(TagProposer, LemmaChoice)
{
    Fixture f;
    f.recognizer->setFallback(QString("de")); // tagger A: German; B: the ranking's language
    f.word("de", "gardens", N, "Garden");      // lemma A usable: taken, lower-cased
    f.word("en", "gardens", N, "garden-b");
    f.word("de", "cities", N, "ci");           // lemma A too short: lemma B
    f.word("en", "cities", N, "city");
    f.word("de", "trees", N, "");              // neither usable: the token
    f.word("en", "trees", N, "12");
    EXPECT_EQ(f.proposer.rankCandidates("gardens cities trees", "en"), QStringList({"garden", "city", "trees"}));
}

TEST(TagProposer, InflectedFormsOfOneLemmaAddUp)
{
    Fixture f;
    f.word("en", "gardens", N, "garden");
    f.word("en", "garden", N, "garden");
    f.word("en", "house", N, "house");
    f.word("en", "houses", N, "house");
    f.word("en", "tree", N, "tree");
    EXPECT_EQ(f.proposer.rankCandidates("tree house gardens garden houses garden", "en"),
              QStringList({"garden", "house", "tree"}));
}

TEST(TagProposer, StopWordsAndInfinitivesAreDropped)
{
    Fixture f;
    f.recognizer->setFallback(QString("ru"));
    f.word("ru", "учиться", N);        // a noun to the tagger, but an infinitive
    f.word("ru", "сеть", N);           // looks like an infinitive too: dropped
    f.word("ru", "книги", N, "книга");
    f.word("ru", "помощи", N);         // token is a stop word
    f.word("ru", "новые", Adj, "новый"); // lemma is a stop word
    f.word("ru", "the", N);            // a Latin stop word in a Russian text
    f.word("ru", "design", N);
    EXPECT_EQ(f.proposer.rankCandidates("учиться сеть книги помощи новые the design", "ru"),
              QStringList({"книга", "design"}));
    f.word("en", "или", N);
    f.word("en", "the", N);
    f.word("en", "design", N);
    EXPECT_EQ(f.proposer.rankCandidates("или the design", "en"), QStringList({"design"}));
}

TEST(TagProposer, AtMostEightTheBestRanked)
{
    Fixture f;
    f.tagger->setUnknownClass(N);
    QStringList words;
    QString text;
    for (int i = 0; i < 20; ++i) {
        const QString w = QStringLiteral("noun%1x").arg(QChar(u'a' + i));
        words << w;
        // noun a.. appear 20, 19, ... times: the first eight are the best.
        for (int k = 0; k < 20 - i; ++k)
            text += w + u' ';
    }
    const QStringList tags = f.proposer.analyzeTags(text, std::nullopt);
    EXPECT_EQ(tags, words.mid(0, 8));
}

TEST(TagProposer, LibraryRule)
{
    Fixture f;
    f.tagger->setUnknownClass(N);
    const QString text = "common rare frequent twocats orange";
    auto context = [](qint64 promptCount, qint64 commonUses) {
        QHash<QString, QSet<QString>> categories{
            {"common", {"code", "design", "web"}},
            {"frequent", {"code", "design"}},
            {"twocats", {"code", "web"}},
        };
        QHash<QString, qint64> usages{{"common", commonUses}, {"frequent", 50}, {"twocats", 90}};
        return TagLibraryContext(categories, usages, promptCount);
    };
    // 15 of 100 prompts, 3 categories: share exactly 0.15, dropped.
    EXPECT_EQ(f.proposer.analyzeTags(text, context(100, 15)), QStringList({"rare", "frequent", "twocats", "orange"}));
    // 14 of 100: stays. Two categories never drop, however often used.
    EXPECT_EQ(f.proposer.analyzeTags(text, context(100, 14)),
              QStringList({"common", "rare", "frequent", "twocats", "orange"}));
    // No counted prompts: nothing is dropped.
    EXPECT_EQ(f.proposer.analyzeTags(text, context(0, 15)).size(), 5);
    // No context at all.
    EXPECT_EQ(f.proposer.analyzeTags(text, std::nullopt).size(), 5);
}

TEST(TagProposer, DroppedKeyStaysRemembered)
{
    // Two candidates with one key ("Common" from a lemma, "common"): the first
    // is dropped by the library rule and the second is not proposed either.
    Fixture f;
    f.word("en", "commons", N, "COMMON");
    f.word("en", "common", N);
    f.word("en", "orange", N);
    const TagLibraryContext ctx({{"common", {"a", "b", "c"}}}, {{"common", 50}}, 100);
    EXPECT_EQ(f.proposer.analyzeTags("commons common orange", ctx), QStringList({"orange"}));
}

TEST(TagProposer, EmptyBlankAndHugeTexts)
{
    Fixture f;
    f.tagger->setUnknownClass(N);
    EXPECT_TRUE(f.proposer.analyzeTags("", std::nullopt).isEmpty());
    EXPECT_TRUE(f.tagger->calls().isEmpty()); // not even analysed
    EXPECT_TRUE(f.proposer.analyzeTags("   \n\t  ", std::nullopt).isEmpty());

    // 1 MB: only the first part is analysed, so a word that appears only later never counts.
    QString huge;
    while (huge.size() < 1024 * 1024)
        huge += QStringLiteral("alpha beta gamma delta ");
    huge += QStringLiteral("omega omega omega omega omega omega omega omega omega omega");
    QElapsedTimer timer;
    timer.start();
    const QStringList tags = f.proposer.analyzeTags(huge, std::nullopt);
    EXPECT_EQ(tags, QStringList({"alpha", "beta", "gamma", "delta"}));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_LE(TagProposer::analysedPart(huge).size(), TagProposer::kMaxAnalysedLength);
    EXPECT_TRUE(TagProposer::analysedPart(huge).endsWith(QStringLiteral("alpha")) ||
                TagProposer::analysedPart(huge).endsWith(QStringLiteral("beta")) ||
                TagProposer::analysedPart(huge).endsWith(QStringLiteral("gamma")) ||
                TagProposer::analysedPart(huge).endsWith(QStringLiteral("delta")));
}

TEST(TagProposer, MixedScriptText)
{
    Fixture f;
    f.tagger->setUnknownClass(N);
    // Russian for the ranking because of one Cyrillic letter; Latin stop words go.
    const QStringList tags = f.proposer.analyzeTags(QString::fromUtf8("the garden и кошка with 日本語 tree"), std::nullopt);
    EXPECT_EQ(tags, QStringList({"garden", QString::fromUtf8("кошка"), QString::fromUtf8("日本語"), "tree"}));
}

TEST(TagProposer, NoTaggerNoTags)
{
    TagProposer proposer(nullptr, nullptr);
    EXPECT_TRUE(proposer.analyzeTags("garden city", std::nullopt).isEmpty());
    EXPECT_EQ(proposer.detectLanguage("код"), "ru");
}
