/*
 * Checks the search that finds prompts by meaning. The query's language is recognised and must be
 * marked available in the stored language map; query and prompts are then turned into vectors, and
 * prompts in the same language whose cosine reaches 0.42 are returned, best first and at most 25.
 * Prompt vectors are cached between searches and pruned to the list given last. The fixture fixes
 * each text's vector and language through fakes, so scores are known in advance, and the
 * embedder's call count shows what came from the cache.
 */
#include "core/language/AILanguageSupportService.h"
#include "core/language/SemanticSearchService.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeSentenceEmbedder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The query vector in these tests. With it the cosine is simply a vector's first component divided
// by its length.
const SentenceVector axis{1, 0, 0, 0};
// 441 + 2025 + 25 + 9 = 2500, which gives the length of 50.
const SentenceVector atThreshold{21, 45, 5, 3};       // cos to axis = 21 / 50 = 0.42
const SentenceVector belowThreshold{20.995, 45, 5, 3}; // cos to axis ~ 0.41993
const SentenceVector orthogonal{0, 1, 0, 0};

// The order of the members matters: the languages service refers to the embedder and the defaults,
// and the search service refers to the languages service and both fakes, so each is built after
// what it uses and destroyed before it.
class SemanticSearchTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeSentenceEmbedder embedder{4};
    FakeLanguageRecognizer recognizer;
    AILanguageSupportService languages{embedder, defaults};
    SemanticSearchService service{languages, embedder, recognizer};

    void SetUp() override
    {
        // German is stored as unavailable although the embedder below supports it, so a refused
        // German query shows that the stored map decides.
        defaults.setValue(AILanguageSupportService::defaultsKey,
                          QVariantMap{{"en", true}, {"ru", true}, {"de", false}});
        embedder.setLanguages({"en", "ru", "de"});
        // The answer for texts that have no setAnswer() of their own, which makes plain test
        // prompts English.
        recognizer.setFallback(QStringLiteral("en"));
        embedder.setVector("find me", "en", axis);
        embedder.setVector("найди меня", "ru", axis);
    }

    // A prompt whose search text is its title alone, with that vector in English.
    SemanticSearchItem prompt(const QString& title, const SentenceVector& vector, quint64 revision = 1)
    {
        embedder.setVector(title, "en", vector);
        return SemanticSearchItem{QUuid::createUuid(), revision, title, {}, {}};
    }
};

TEST_F(SemanticSearchTest, BlankQueryFindsNothingAndLeavesTheCache)
{
    const QList<SemanticSearchItem> items = {prompt("a", axis)};
    ASSERT_EQ(service.search("find me", items).size(), 1);
    const int calls = embedder.vectorCalls();

    // The list is empty as well, which would clear the cache if the blank query got as far as
    // pruning; the entry below must survive.
    EXPECT_TRUE(service.search(" \n\t ", {}).isEmpty());
    EXPECT_EQ(service.cachedVectorCount(), 1);
    EXPECT_EQ(embedder.vectorCalls(), calls);
}

TEST_F(SemanticSearchTest, QueryLanguageMustBeAvailable)
{
    const QList<SemanticSearchItem> items = {prompt("a", axis)};
    recognizer.setAnswer("finde mich", QStringLiteral("de")); // stored as unavailable
    recognizer.setAnswer("me encontre", QStringLiteral("pt")); // not in the stored map
    recognizer.setAnswer("??", std::nullopt);                  // unrecognised: English
    // The vector is registered for English only, so finding the prompt shows that an unrecognised
    // query is treated as English.
    embedder.setVector("??", "en", axis);

    EXPECT_TRUE(service.search("finde mich", items).isEmpty());
    EXPECT_TRUE(service.search("me encontre", items).isEmpty());
    EXPECT_EQ(service.search("??", items), QList<QUuid>({items[0].id}));
}

TEST_F(SemanticSearchTest, PromptsInAnotherLanguageAreNeverReturned)
{
    SemanticSearchItem russian{QUuid::createUuid(), 1, "найди меня", {}, {}};
    recognizer.setAnswer("найди меня", QStringLiteral("ru"));
    const SemanticSearchItem english = prompt("also me", axis);

    // Both prompts have the same vector as the query, so it is the language alone that keeps the
    // Russian one out.
    EXPECT_EQ(service.search("find me", {russian, english}), QList<QUuid>({english.id}));
    EXPECT_EQ(service.cachedVectorCount(), 1); // nothing cached for the Russian one

    recognizer.setAnswer("найди", QStringLiteral("ru"));
    embedder.setVector("найди", "ru", axis);
    // The same list searched in Russian turns the result round: now the English prompt is left
    // out.
    EXPECT_EQ(service.search("найди", {russian, english}), QList<QUuid>({russian.id}));
}

TEST_F(SemanticSearchTest, SearchTextJoinsTitleProviderAndRecognisedText)
{
    SemanticSearchItem item{QUuid::createUuid(), 1, "Title", "text\nannotation", "ocr"};
    // The three parts are joined by single blanks, and the line break inside the second part is
    // kept. The vector is registered for exactly this text, so another way of joining would miss
    // it.
    embedder.setVector("Title text\nannotation ocr", "en", axis);
    SemanticSearchItem onlyOcr{QUuid::createUuid(), 1, {}, {}, "  ocr only "};
    // Empty parts add no blanks and the ends are trimmed, so "  ocr only " is embedded as "ocr
    // only".
    embedder.setVector("ocr only", "en", axis);
    // Has no text to embed and must be passed over without disturbing the other results.
    SemanticSearchItem empty{QUuid::createUuid(), 1, {}, {}, {}};

    EXPECT_EQ(service.search("find me", {item, onlyOcr, empty}), QList<QUuid>({item.id, onlyOcr.id}));
    EXPECT_TRUE(embedder.embeddedTexts().contains("Title text\nannotation ocr"));
}

TEST_F(SemanticSearchTest, ThresholdIsInclusive)
{
    const SemanticSearchItem at = prompt("at", atThreshold);
    const SemanticSearchItem below = prompt("below", belowThreshold);
    const SemanticSearchItem far = prompt("far", orthogonal);
    // The prompt on the threshold comes last in the list, so it cannot be returned just for its
    // place.
    EXPECT_EQ(service.search("find me", {below, far, at}), QList<QUuid>({at.id}));
}

TEST_F(SemanticSearchTest, TopTwentyFiveBestFirstInStableOrder)
{
    QList<SemanticSearchItem> items;
    // 25 prompts score 0.42 and the 5 after them score 1. The best five must move to the front,
    // which leaves room for 25 - 5 = 20 of the others, taken in list order.
    for (int i = 0; i < 25; ++i)
        items << prompt(QStringLiteral("mid %1").arg(i), atThreshold);
    for (int i = 0; i < 5; ++i)
        items << prompt(QStringLiteral("best %1").arg(i), axis);

    QList<QUuid> expected;
    for (int i = 25; i < 30; ++i)
        expected << items[i].id;
    for (int i = 0; i < 20; ++i)
        expected << items[i].id;
    EXPECT_EQ(service.search("find me", items), expected);
}

TEST_F(SemanticSearchTest, VectorsAreCachedAndPrunedToTheLatestList)
{
    const SemanticSearchItem a = prompt("a", axis);
    const SemanticSearchItem b = prompt("b", axis);
    const SemanticSearchItem c = prompt("c", orthogonal);

    EXPECT_EQ(service.search("find me", {a, b, c}), QList<QUuid>({a.id, b.id}));
    // Prompt c is cached too, although it did not match: vectors are kept whatever their score, or
    // c would be embedded again at each search.
    EXPECT_EQ(service.cachedVectorCount(), 3);
    const int calls = embedder.vectorCalls();

    EXPECT_EQ(service.search("find me", {a, b, c}), QList<QUuid>({a.id, b.id}));
    EXPECT_EQ(embedder.vectorCalls(), calls + 1); // the query only

    // Searching a shorter list drops the vectors of a and c.
    service.search("find me", {b});
    EXPECT_EQ(service.cachedVectorCount(), 1);
    // Unlike a blank query, a real query with an empty list does prune, down to nothing.
    EXPECT_TRUE(service.search("find me", {}).isEmpty());
    EXPECT_EQ(service.cachedVectorCount(), 0);
}

TEST_F(SemanticSearchTest, ReorderedOrRepeatedListsReuseTheVectors)
{
    const SemanticSearchItem a = prompt("a", axis);
    const SemanticSearchItem b = prompt("b", axis);
    const SemanticSearchItem c = prompt("c", atThreshold);
    EXPECT_EQ(service.search("find me", {a, b, c}), QList<QUuid>({a.id, b.id, c.id}));
    const int calls = embedder.vectorCalls();

    // Equal scores follow the new order; nothing is embedded again.
    EXPECT_EQ(service.search("find me", {c, b, a}), QList<QUuid>({b.id, a.id, c.id}));
    EXPECT_EQ(service.search("find me", {c, b, a}), QList<QUuid>({b.id, a.id, c.id}));
    // Two searches, one query vector each.
    EXPECT_EQ(embedder.vectorCalls(), calls + 2);

    // A prompt listed twice is scored at least once and breaks nothing.
    const QList<QUuid> twice = service.search("find me", {a, a, b});
    EXPECT_EQ(twice.first(), a.id);
    EXPECT_TRUE(twice.contains(b.id));
    // The repeated prompt has one cache entry, as entries belong to ids, and c has been pruned.
    EXPECT_EQ(service.cachedVectorCount(), 2);
}

TEST_F(SemanticSearchTest, EditedPromptIsFoundByItsNewText)
{
    // Caches a vector that does not match, under revision 1.
    SemanticSearchItem item = prompt("old text", orthogonal, 1);
    EXPECT_TRUE(service.search("find me", {item}).isEmpty());

    item.title = "new text";
    // The id stays the same, so the new revision is what marks the cached vector as outdated.
    item.textRevision = 2;
    embedder.setVector("new text", "en", axis);
    EXPECT_EQ(service.search("find me", {item}), QList<QUuid>({item.id}));

    // Edited into Russian: no longer an English match, old vector or not.
    item.title = "найди меня";
    item.textRevision = 3;
    recognizer.setAnswer("найди меня", QStringLiteral("ru"));
    // The cached English vector of revision 2 would still match this query; the prompt must be
    // left out because its new text is Russian.
    EXPECT_TRUE(service.search("find me", {item}).isEmpty());
    recognizer.setAnswer("найди", QStringLiteral("ru"));
    embedder.setVector("найди", "ru", axis);
    EXPECT_EQ(service.search("найди", {item}), QList<QUuid>({item.id}));
}

TEST_F(SemanticSearchTest, NoStoredMapProbesFirst)
{
    QTemporaryDir fresh;
    UserDefaults freshDefaults(fresh.filePath("Kestrum.conf"));
    AILanguageSupportService freshLanguages(embedder, freshDefaults);
    SemanticSearchService freshService(freshLanguages, embedder, recognizer);
    const SemanticSearchItem a = prompt("a", axis);
    EXPECT_EQ(freshService.search("find me", {a}), QList<QUuid>({a.id}));
    // A lower bound, since the search itself may ask the embedder about a language on top of the
    // 13 checks of the probe.
    EXPECT_GE(embedder.languageChecks(), 13);
}

TEST_F(SemanticSearchTest, ACancelledSearchStopsAndAnswersNothing)
{
    const QList<SemanticSearchItem> items = {prompt("a", axis), prompt("b", axis)};
    // Cancelled while the search waits for the language check: no vector is
    // made and nothing is answered.
    embedder.holdLanguageChecks();
    // Shared ownership keeps the flag alive for both this thread and the search on its worker; it
    // is atomic because one writes while the other reads.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QFuture<QList<QUuid>> cancelled = service.searchAsync("find me", items, cancel);
    // Makes sure the search is under way and stuck in a check, so the flag is set during the
    // search and not before it. The flag must then be set before the release, or the search could
    // run on and finish first.
    ASSERT_TRUE(embedder.waitForHeldCheck(5000));
    cancel->store(true);
    embedder.releaseLanguageChecks();
    cancelled.waitForFinished();
    EXPECT_TRUE(cancelled.result().isEmpty());
    EXPECT_EQ(embedder.vectorCalls(), 0);
    EXPECT_EQ(service.cachedVectorCount(), 0);

    // The same search not cancelled finds both.
    auto kept = std::make_shared<std::atomic<bool>>(false);
    // A flag that stays false changes nothing, and the cancelled run has left nothing behind that
    // would spoil this one.
    EXPECT_EQ(service.search("find me", items, kept), QList<QUuid>({items[0].id, items[1].id}));
    EXPECT_EQ(service.cachedVectorCount(), 2);
}

TEST_F(SemanticSearchTest, RunsOnTheThreadPool)
{
    const SemanticSearchItem a = prompt("a", axis);
    // No cancel flag is passed here; the search must work without one.
    QFuture<QList<QUuid>> future = service.searchAsync("find me", {a});
    future.waitForFinished();
    EXPECT_EQ(future.result(), QList<QUuid>({a.id}));
}

} // namespace
