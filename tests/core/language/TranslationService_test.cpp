/*
 * Checks the rules by which a translation request is answered, using a fake translator that counts
 * its calls and availability queries. A request may end early with a finished future, from the
 * same-language shortcut, the cache or a pair known to have failed; otherwise it passes through
 * the bridge to the translator. The tests tell these paths apart by the counters as much as by the
 * text returned. Cached texts and failed pairs live in the service, so the order of requests
 * within a test matters, while the fixture gives each test a fresh set.
 */
#include "FutureWait.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "platform/fake/FakeTranslator.h"

#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::resultOf;
using kestrum::test::waitFor;
using kestrum::test::waitUntil;

namespace {

using Answer = QFuture<std::optional<QString>>;

class TranslationServiceTest : public ::testing::Test {
protected:
    FakeTranslator translator;
    TagTranslationBridge bridge{translator};
    TranslationService service{translator, bridge};

    void SetUp() override
    {
        // Pairs left out here, such as ru to en or en to de, serve as the unsupported ones.
        for (const char* target : {"es", "fr", "it"})
            translator.setAvailability("en", target, TranslationAvailability::Installed);
    }
};

TEST_F(TranslationServiceTest, SameLanguageGivesTheTrimmedTextWithoutATranslator)
{
    const Answer answer = service.translate("  word\n", "en", "en");
    EXPECT_TRUE(answer.isFinished());
    EXPECT_EQ(resultOf(answer), "word");
    EXPECT_EQ(translator.availabilityQueries(), 0);
    EXPECT_TRUE(translator.calls().isEmpty());
}

TEST_F(TranslationServiceTest, EmptyAndTooLongTextsGiveNothing)
{
    EXPECT_EQ(resultOf(service.translate(" \n\t ", "en", "es")), std::nullopt);
    const QString longest(200, QLatin1Char('a'));
    const QString tooLong(201, QLatin1Char('a'));
    // The same-language pair is refused too, so the length limit applies before the shortcut that
    // would return the text itself.
    EXPECT_EQ(resultOf(service.translate(tooLong, "en", "en")), std::nullopt);
    EXPECT_EQ(resultOf(service.translate(tooLong, "en", "es")), std::nullopt);
    EXPECT_TRUE(translator.calls().isEmpty());

    EXPECT_EQ(resultOf(service.translate(longest, "en", "en")), longest);
    EXPECT_EQ(resultOf(service.translate(longest, "en", "es")), "es:" + longest);

    // The limit counts user-perceived characters, not code units.
    QString accented;
    // Each round adds one visible character made of two code units, so the text is 200 characters
    // long but 400 units. The extra "e" below makes it 201 and tips it over the limit.
    for (int i = 0; i < 200; ++i)
        accented += QStringLiteral("e\u0301");
    EXPECT_EQ(resultOf(service.translate(accented, "en", "es")), "es:" + accented);
    EXPECT_EQ(resultOf(service.translate(accented + QStringLiteral("e"), "en", "es")), std::nullopt);
}

TEST_F(TranslationServiceTest, CacheIsKeyedByTheLowerCasedText)
{
    EXPECT_EQ(resultOf(service.translate("Machine Learning", "en", "es")), "es:Machine Learning");
    // Trimming and lower-casing lead to the key of the first request, and the answer keeps that
    // request's capitals.
    const Answer again = service.translate("  machine learning ", "en", "es");
    EXPECT_TRUE(again.isFinished()); // no trip to the translator
    EXPECT_EQ(resultOf(again), "es:Machine Learning");
    EXPECT_EQ(translator.calls().size(), 1);

    // Another pair is another entry.
    EXPECT_EQ(resultOf(service.translate("machine learning", "en", "fr")), "fr:machine learning");
}

TEST_F(TranslationServiceTest, UnsupportedPairsAreAnsweredAtOnceAndRemembered)
{
    for (const char* from : {"ru", "de", "en"}) {
        const char* to = QByteArray(from) == "en" ? "de" : "en";
        // The counter runs on across the loop, so each round compares with its own starting value.
        const int queries = translator.availabilityQueries();
        const Answer first = service.translate("word", from, to);
        EXPECT_TRUE(first.isFinished()) << from;
        EXPECT_EQ(resultOf(first), std::nullopt);
        EXPECT_EQ(translator.availabilityQueries(), queries + 1);
        EXPECT_TRUE(service.isPairFailed(from, to));

        // A different text rules out a cached answer: the unchanged query count shows that the
        // pair itself is remembered.
        EXPECT_EQ(resultOf(service.translate("other", from, to)), std::nullopt);
        EXPECT_EQ(translator.availabilityQueries(), queries + 1);
        EXPECT_FALSE(service.mayTranslate(from, to));
    }
    EXPECT_TRUE(translator.calls().isEmpty());
}

TEST_F(TranslationServiceTest, CachedTranslationOutlivesAFailedPair)
{
    EXPECT_EQ(resultOf(service.translate("cat", "en", "es")), "es:cat");
    service.markPairFailed("en", "es");
    // The cache is consulted before the failed pair, so "Cat" still finds the entry for "cat",
    // while the uncached "dog" gets nothing and causes no call.
    EXPECT_EQ(resultOf(service.translate("Cat", "en", "es")), "es:cat");
    EXPECT_EQ(resultOf(service.translate("dog", "en", "es")), std::nullopt);
    EXPECT_EQ(translator.calls().size(), 1);
}

TEST_F(TranslationServiceTest, EmptyTranslationIsNotCachedAndIsTriedAgain)
{
    translator.setTranslation("en", "es", "void", "");
    EXPECT_EQ(resultOf(service.translate("void", "en", "es")), std::nullopt);
    EXPECT_EQ(resultOf(service.translate("void", "en", "es")), std::nullopt);
    // Two calls for one text show that the empty answer was not stored, and the pair stays usable.
    EXPECT_EQ(translator.calls().size(), 2);
    EXPECT_FALSE(service.isPairFailed("en", "es"));
}

TEST_F(TranslationServiceTest, TranslationIsReturnedAndCachedAsItCameBack)
{
    // Only the request is trimmed; the spaces around the answer survive both the first reply and
    // the cached one.
    translator.setTranslation("en", "es", "spaced", "  espaciado ");
    EXPECT_EQ(resultOf(service.translate("spaced", "en", "es")), "  espaciado ");
    EXPECT_EQ(resultOf(service.translate("SPACED", "en", "es")), "  espaciado ");
    EXPECT_EQ(translator.calls().size(), 1);
}

TEST_F(TranslationServiceTest, FailedBatchDisablesThePair)
{
    translator.setFailing("en", "it", true);
    EXPECT_EQ(resultOf(service.translate("a", "en", "it")), std::nullopt);
    EXPECT_TRUE(service.isPairFailed("en", "it"));
    EXPECT_EQ(resultOf(service.translate("b", "en", "it")), std::nullopt);
    // "b" never reached the translator: the failure of "a" had already closed the pair. Other
    // targets from English stay open, as the next line shows.
    EXPECT_EQ(translator.calls().size(), 1);
    EXPECT_TRUE(service.mayTranslate("en", "es"));
}

TEST_F(TranslationServiceTest, CancelledBatchDoesNotDisableThePair)
{
    translator.setDelayed(true);
    translator.setFailOnStop(true);
    const Answer answer = service.translate("a", "en", "es");
    // Waits until the translator has received the call, so that shutdown() interrupts a running
    // batch and not one still queued.
    ASSERT_TRUE(waitUntil([&] { return translator.calls().size() == 1; }));
    bridge.shutdown();
    EXPECT_EQ(resultOf(answer), std::nullopt);
    // A failure caused by stopping says nothing about the pair, so unlike a failed batch it must
    // not be remembered.
    EXPECT_FALSE(service.isPairFailed("en", "es"));
}

} // namespace
