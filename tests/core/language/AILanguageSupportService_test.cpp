/*
 * Checks the service that finds out which of 13 languages the sentence embedder supports and
 * remembers the answer in UserDefaults. availability() just reports a usable stored map, recheck()
 * probes the embedder and stores the result, and availableLanguages() probes by itself when no
 * usable map exists. The fake embedder counts its language checks, which shows whether a probe
 * took place. It can also hold a check open, so that the last two tests can place a second caller
 * in the middle of a running probe.
 */
#include "core/language/AILanguageSupportService.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeSentenceEmbedder.h"

#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrum;

namespace {

class LanguageSupportTest : public ::testing::Test {
protected:
    // Declared before defaults, whose path lies inside it; the directory therefore also outlives
    // the open store.
    QTemporaryDir dir;
    QString path() const { return dir.filePath("Kestrum.conf"); }
    UserDefaults defaults{path()};
    FakeSentenceEmbedder embedder;
    const QString key = QString::fromLatin1(AILanguageSupportService::defaultsKey);

    void SetUp() override { embedder.setLanguages({"en", "ru", "zh-Hans"}); }
};

TEST_F(LanguageSupportTest, FirstLaunchProbesOnceAndPersists)
{
    AILanguageSupportService service(embedder, defaults);
    EXPECT_FALSE(service.availability().has_value());
    EXPECT_EQ(embedder.languageChecks(), 0); // availability() never probes

    const LanguageSupportMap probed = service.recheck();
    // The keys come back in sorted order, not in the order of allLanguages(), and unsupported
    // languages are kept in the map with the value false.
    EXPECT_EQ(probed.keys(), QStringList({"ar", "de", "en", "es", "fr", "it", "ja", "ko", "pt", "ru", "uk",
                                          "zh-Hans", "zh-Hant"}));
    EXPECT_TRUE(probed.value("en"));
    EXPECT_TRUE(probed.value("zh-Hans"));
    EXPECT_FALSE(probed.value("de"));
    // One check for each of the 13 languages. The count must stay at 13 through the rest of the
    // test, as later reads come from the stored map.
    EXPECT_EQ(embedder.languageChecks(), 13);

    EXPECT_EQ(service.availability(), probed);
    EXPECT_EQ(service.availableLanguages(), QStringList({"en", "ru", "zh-Hans"}));
    EXPECT_EQ(embedder.languageChecks(), 13);

    // The next launch reads the stored answer and does not probe.
    UserDefaults nextLaunchDefaults(path());
    const QVariant stored = nextLaunchDefaults.value(key);
    // The type is checked before the conversion, since toMap() on another type would just give an
    // empty map.
    ASSERT_EQ(stored.typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(stored.toMap().size(), 13);
    AILanguageSupportService nextLaunch(embedder, nextLaunchDefaults);
    EXPECT_EQ(nextLaunch.availableLanguages(), QStringList({"en", "ru", "zh-Hans"}));
    EXPECT_EQ(embedder.languageChecks(), 13);
}

TEST_F(LanguageSupportTest, PartialStoredMapIsTrusted)
{
    defaults.setValue(key, QVariantMap{{"en", true}});
    AILanguageSupportService service(embedder, defaults);
    // A map with one entry is not completed by probing the 12 others; the languages missing from
    // it simply do not count as available.
    EXPECT_EQ(service.availability(), LanguageSupportMap({{"en", true}}));
    EXPECT_EQ(service.availableLanguages(), QStringList({"en"}));
    EXPECT_EQ(embedder.languageChecks(), 0);
}

TEST_F(LanguageSupportTest, EmptyOrMalformedStoredValueMakesTheReaderProbe)
{
    // An empty map, plain text, a map in which one value is not a bool, and a number. The third
    // shows that one bad value makes the whole map unusable, even though "en" is valid.
    const QList<QVariant> bad = {QVariantMap{}, QVariant(QStringLiteral("garbage")),
                                 QVariantMap{{"en", true}, {"ru", QStringLiteral("yes")}}, QVariant(42)};
    for (const QVariant& value : bad) {
        // Each round opens the same file, which still holds the previous round's probe, so the bad
        // value has to be written before the service is built.
        UserDefaults d(dir.filePath("bad.conf"));
        d.setValue(key, value);
        FakeSentenceEmbedder e;
        e.setLanguages({"de"});
        AILanguageSupportService service(e, d);
        EXPECT_FALSE(service.availability().has_value()) << value.toString().toStdString();
        EXPECT_EQ(service.availableLanguages(), QStringList({"de"}));
        EXPECT_EQ(e.languageChecks(), 13);
        EXPECT_EQ(d.value(key).toMap().size(), 13); // overwritten by the probe
    }
}

TEST_F(LanguageSupportTest, AllLanguagesInTheirFixedOrderAndSortedWhenAvailable)
{
    EXPECT_EQ(AILanguageSupportService::allLanguages(),
              QStringList({"ru", "en", "de", "fr", "es", "it", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"}));
    embedder.setLanguages(AILanguageSupportService::allLanguages());
    AILanguageSupportService service(embedder, defaults);
    EXPECT_EQ(service.availableLanguages(), QStringList({"ar", "de", "en", "es", "fr", "it", "ja", "ko", "pt", "ru",
                                                         "uk", "zh-Hans", "zh-Hant"}));
}

TEST_F(LanguageSupportTest, ReaderWithoutAMapWaitsForTheRunningProbe)
{
    AILanguageSupportService service(embedder, defaults);
    // The hold must be in place before the probe starts, or the probe could finish before the
    // second reader is there.
    embedder.holdLanguageChecks();
    auto first = std::async(std::launch::async, [&] { return service.recheck(); });
    // Returns once the probe is stuck inside a check, so the reader started next is sure to meet a
    // running probe.
    ASSERT_TRUE(embedder.waitForHeldCheck(5000));

    auto second = std::async(std::launch::async, [&] { return service.availableLanguages(); });
    // It must not settle for an empty answer while the probe runs.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);

    embedder.releaseLanguageChecks();
    // The reader gets the result of the probe it waited for; the count of 13 below shows that it
    // did not start another.
    EXPECT_EQ(second.get(), QStringList({"en", "ru", "zh-Hans"}));
    EXPECT_EQ(first.get().size(), 13);
    EXPECT_EQ(embedder.languageChecks(), 13); // one probe only
}

TEST_F(LanguageSupportTest, ConcurrentRecheckWithAKnownMapReturnsAtOnce)
{
    // The stored map is what makes the difference from the test above: a second caller has an
    // answer to fall back on and need not wait.
    defaults.setValue(key, QVariantMap{{"en", true}});
    AILanguageSupportService service(embedder, defaults);
    ASSERT_TRUE(service.availability().has_value());

    embedder.holdLanguageChecks();
    auto first = std::async(std::launch::async, [&] { return service.recheck(); });
    ASSERT_TRUE(embedder.waitForHeldCheck(5000));

    auto second = std::async(std::launch::async, [&] { return service.recheck(); });
    // The first probe is still held here, so a recheck that waited for it would run into this
    // timeout.
    ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The answer is the old map with its single entry, as the new one is not finished yet.
    EXPECT_EQ(second.get(), LanguageSupportMap({{"en", true}}));

    embedder.releaseLanguageChecks();
    EXPECT_EQ(first.get().size(), 13);
    // Once the held probe is through, its 13 entries replace the old map.
    EXPECT_EQ(service.availability()->size(), 13);
}

} // namespace
