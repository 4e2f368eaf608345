/*
 * These tests run AILanguagesModel against a real AILanguageSupportService, with a fake embedder
 * that can hold its language checks at a gate and counts them. The model asks the service for a
 * map from language code to availability and publishes it later through availabilityChanged, so
 * the tests wait on a signal spy before reading counts. Holding the gate makes the in-between
 * state observable: load() has returned, or recheck() is still running, with no new answer yet.
 * The last two tests cover display names and install packages, which need neither model nor
 * service.
 */
#include "core/language/AILanguageSupportService.h"
#include "core/languagesupport/AILanguagesModel.h"
#include "core/languagesupport/LanguageDataPackages.h"
#include "core/languagesupport/LanguageDisplayName.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeSentenceEmbedder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <future>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

class AILanguagesModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeSentenceEmbedder embedder;
    // Members are built in declaration order and destroyed in reverse, so the service, built from
    // the embedder and the defaults, must stay below both. The defaults in turn need dir first for
    // their file path.
    AILanguageSupportService service{embedder, defaults};

    void SetUp() override { embedder.setLanguages({"en", "ru", "de", "fr", "es", "it"}); }
    // A failed ASSERT leaves a test early, possibly with checks still held. Opening the gate again
    // here comes before the fixture's members are destroyed.
    void TearDown() override { embedder.releaseLanguageChecks(); }
};

} // namespace

TEST_F(AILanguagesModelTest, FirstUseProbesOffTheMainThread)
{
    // The gate must close before load(), otherwise the probe could finish before the empty state
    // below is looked at.
    embedder.holdLanguageChecks();
    AILanguagesModel model(service);
    QSignalSpy published(&model, &AILanguagesModel::availabilityChanged);
    model.load();
    // load() returned while the probe is held at the gate.
    ASSERT_TRUE(embedder.waitForHeldCheck(5000));
    EXPECT_TRUE(model.availability().isEmpty());
    EXPECT_FALSE(model.isChecking());
    embedder.releaseLanguageChecks();
    ASSERT_TRUE(published.wait(5000));
    // The map has an entry for each of the 13 languages, supported or not; only the six given to
    // the fake in SetUp are true.
    EXPECT_EQ(model.availability().size(), 13);
    EXPECT_EQ(model.availableCount(), 6);
    EXPECT_TRUE(model.isAvailable("de"));
    EXPECT_FALSE(model.isAvailable("ja"));
    EXPECT_FALSE(model.isChecking());
}

TEST_F(AILanguagesModelTest, AKnownMapIsShownWithoutProbing)
{
    // The stored map marks only "ko" as available, a language the fake does not support. A count
    // of 1 with "ko" can therefore come only from the stored value, not from a probe.
    QVariantMap stored;
    for (const QString& code : AILanguageSupportService::allLanguages())
        stored.insert(code, code == QLatin1String("ko"));
    defaults.setValue(QString::fromLatin1(AILanguageSupportService::defaultsKey), stored);
    AILanguagesModel model(service);
    QSignalSpy published(&model, &AILanguagesModel::availabilityChanged);
    model.load();
    // A stored answer is also delivered through the signal, so it has to be waited for like a
    // probed one.
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(model.availableCount(), 1);
    EXPECT_TRUE(model.isAvailable("ko"));
    EXPECT_EQ(embedder.languageChecks(), 0);
}

TEST_F(AILanguagesModelTest, CheckAgainProbesAndLeavesTheCheckingState)
{
    AILanguagesModel model(service);
    QSignalSpy published(&model, &AILanguagesModel::availabilityChanged);
    model.load();
    ASSERT_TRUE(published.wait(5000));
    // The starting count of 6 must differ from the 1 expected after the recheck, or a stale list
    // could pass for a new one.
    ASSERT_EQ(model.availableCount(), 6);

    embedder.setLanguages({"en"});
    embedder.holdLanguageChecks();
    // Created after the first load so that only the changes caused by recheck() are counted.
    QSignalSpy checking(&model, &AILanguagesModel::checkingChanged);
    model.recheck();
    // The checking state is set before recheck() returns; no event loop has run yet.
    EXPECT_TRUE(model.isChecking());
    model.recheck(); // a second press while checking starts nothing
    ASSERT_TRUE(embedder.waitForHeldCheck(5000));
    // The list keeps the previous answer meanwhile.
    EXPECT_EQ(model.availableCount(), 6);
    embedder.releaseLanguageChecks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isChecking(); }, 5000));
    EXPECT_EQ(model.availableCount(), 1);
    // One change to checking and one back. The ignored second press adds none.
    EXPECT_EQ(checking.size(), 2);
    // 13 checks from load() and 13 from the first recheck(). A second press that started its own
    // probe would bring this to 39.
    EXPECT_EQ(embedder.languageChecks(), 13 + 13);
}

TEST_F(AILanguagesModelTest, ASheetOpenedDuringAnotherProbeWaitsForItsAnswer)
{
    embedder.holdLanguageChecks();
    // The async policy forces a separate thread. A deferred call would run only at get(), and no
    // check would ever reach the gate.
    auto other = std::async(std::launch::async, [this] { return service.recheck(); });
    ASSERT_TRUE(embedder.waitForHeldCheck(5000));

    AILanguagesModel model(service);
    QSignalSpy published(&model, &AILanguagesModel::availabilityChanged);
    // Called while the other probe is held, so no finished answer exists yet and the model has to
    // wait for that one.
    model.load();
    embedder.releaseLanguageChecks();
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(model.availableCount(), 6);
    EXPECT_EQ(other.get().size(), 13);
    EXPECT_EQ(embedder.languageChecks(), 13) << "one probe served both";
}

TEST(LanguageDisplayName, NamesInTheInterfaceLanguage)
{
    EXPECT_EQ(languageDisplayName("fr", AppLanguage::en), QStringLiteral("French"));
    EXPECT_EQ(languageDisplayName("fr", AppLanguage::de), QStringLiteral("Französisch"));
    EXPECT_EQ(languageDisplayName("de", AppLanguage::ru), QStringLiteral("Немецкий"));
    EXPECT_EQ(languageDisplayName("zh-Hans", AppLanguage::en), QStringLiteral("Chinese (Simplified)"));
    EXPECT_NE(languageDisplayName("zh-Hant", AppLanguage::en), languageDisplayName("zh-Hans", AppLanguage::en));
    // A code without a known name is returned unchanged.
    EXPECT_EQ(languageDisplayName("qqq", AppLanguage::en), QStringLiteral("qqq"));
}

TEST(LanguageDataPackages, EveryLanguageTheLexicalModelServesHasPackages)
{
    // These nine codes and the four below make up 13, split by whether packages exist for them.
    for (const char* code : {"ru", "en", "de", "fr", "es", "it", "pt", "ar", "uk"}) {
        const QStringList packages = LanguageDataPackages::packages(code);
        EXPECT_GE(packages.size(), 2) << code;
        EXPECT_TRUE(LanguageDataPackages::installCommand(code).startsWith("sudo apt install ")) << code;
    }
    for (const char* code : {"ja", "ko", "zh-Hans", "zh-Hant"}) {
        EXPECT_TRUE(LanguageDataPackages::packages(code).isEmpty()) << code;
        EXPECT_TRUE(LanguageDataPackages::installCommand(code).isEmpty()) << code;
    }
    // The command is the prefix followed by the package names, separated by spaces.
    EXPECT_EQ(LanguageDataPackages::installCommand("de"), QStringLiteral("sudo apt install hunspell-de-de mythes-de"));
}
