/*
 * Checks how a translation request is accepted, run, replaced and reported. request answers at
 * once whether work has started; the outcome comes later through the translated or failed signal,
 * so the tests create their signal spies before the request and then let the event loop run. Fakes
 * supply the detected language and the translations, apart from the last test, which uses an
 * installed Apertium.
 */
#include "core/editor/PromptTranslation.h"
#include "platform/apertium/ApertiumTranslator.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeTranslator.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrum {
namespace {

using Start = PromptTranslation::Start;

class PromptTranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recognizer.setFallback(QStringLiteral("en"));
        recognizer.setAnswer(QStringLiteral("Привет, мир"), QStringLiteral("ru"));
        recognizer.setAnswer(QStringLiteral("??"), std::nullopt);
        translator.setAvailability("en", "es", TranslationAvailability::Installed);
    }
    FakeLanguageRecognizer recognizer;
    FakeTranslator translator;
};

// Both refusals are known from the return value alone: nothing becomes busy and the translator is
// not called. White space counts as empty text.
TEST_F(PromptTranslationTest, RefusesEmptyTextAndTextAlreadyInTheTarget)
{
    PromptTranslation translation(translator, recognizer);
    EXPECT_EQ(translation.request(QStringLiteral(" \n "), AppLanguage::es), Start::emptyText);
    EXPECT_EQ(translation.request(QStringLiteral("Привет, мир"), AppLanguage::ru), Start::sameLanguage);
    EXPECT_FALSE(translation.isBusy());
    EXPECT_TRUE(translator.calls().isEmpty());
}

// Each case passes the first checks, so request returns started and the problem is reported by
// signal. A pair that is supported but not installed gives the general failure, not
// unsupportedPair, and a result of blanks counts as a failure too.
TEST_F(PromptTranslationTest, UnavailablePairsAndFailuresFailWithoutAText)
{
    using Failure = PromptTranslation::Failure;
    struct Case {
        const char* name;
        QString text;
        AppLanguage target;
        std::function<void(FakeTranslator&)> setup;
        Failure why;
    };
    const Case cases[] = {
        {"unsupportedPair", "Hello", AppLanguage::de,
         [](FakeTranslator& t) { t.setAvailability("en", "de", TranslationAvailability::Unsupported); },
         Failure::unsupportedPair},
        {"pairNotInstalled", "Hello", AppLanguage::de,
         [](FakeTranslator& t) { t.setAvailability("en", "de", TranslationAvailability::Supported); }, Failure::failed},
        {"noSourceLanguage", "??", AppLanguage::es, [](FakeTranslator&) {}, Failure::failed},
        {"failingCall", "Hello", AppLanguage::es, [](FakeTranslator& t) { t.setFailing("en", "es", true); },
         Failure::failed},
        {"emptyResult", "Hello", AppLanguage::es,
         [](FakeTranslator& t) { t.setTranslation("en", "es", "Hello", "  "); }, Failure::failed},
    };
    for (const Case& c : cases) {
        // A new translator per case, because availability and failure settings made for one case
        // would otherwise carry over into the next.
        FakeTranslator fresh;
        fresh.setAvailability("en", "es", TranslationAvailability::Installed);
        c.setup(fresh);
        PromptTranslation translation(fresh, recognizer);
        QSignalSpy failed(&translation, &PromptTranslation::failed);
        QSignalSpy translated(&translation, &PromptTranslation::translated);
        EXPECT_EQ(translation.request(c.text, c.target), Start::started) << c.name;
        // wait returns true only for a signal sent while it is waiting, so this also requires the
        // failure to arrive after request has returned.
        ASSERT_TRUE(failed.wait()) << c.name;
        EXPECT_EQ(failed[0][0].value<Failure>(), c.why) << c.name;
        EXPECT_TRUE(translated.isEmpty()) << c.name;
        EXPECT_FALSE(translation.isBusy()) << c.name;
    }
}

// Only the words are sent, in a single call with one entry per line; marks and blank lines stay
// behind and are put back around the answers. The blank line in the middle survives, while the
// line breaks at the two ends are dropped.
TEST_F(PromptTranslationTest, TranslatesLineByLineKeepingMarkdownMarks)
{
    translator.setTranslation("en", "es", "Title", "Título");
    translator.setTranslation("en", "es", "first item", "primer elemento");
    PromptTranslation translation(translator, recognizer);
    QSignalSpy translated(&translation, &PromptTranslation::translated);
    ASSERT_EQ(translation.request(QStringLiteral("\n## Title\n\n- first item\n"), AppLanguage::es), Start::started);
    EXPECT_TRUE(translation.isBusy());
    ASSERT_TRUE(translated.wait());
    EXPECT_EQ(translated[0][0].toString(), QStringLiteral("## Título\n\n- primer elemento"));
    EXPECT_EQ(translated[0][1].value<AppLanguage>(), AppLanguage::es);
    ASSERT_EQ(translator.calls().size(), 1);
    EXPECT_EQ(translator.calls()[0].texts, (QStringList{"Title", "first item"}));
}

TEST_F(PromptTranslationTest, ANewerRequestReplacesARunningOne)
{
    // Holds the answers back until releaseWaiting, so the first request cannot finish before the
    // second one replaces it.
    translator.setDelayed(true);
    translator.setAvailability("en", "fr", TranslationAvailability::Installed);
    PromptTranslation translation(translator, recognizer);
    QSignalSpy translated(&translation, &PromptTranslation::translated);
    QSignalSpy failed(&translation, &PromptTranslation::failed);
    ASSERT_EQ(translation.request(QStringLiteral("one"), AppLanguage::es), Start::started);
    ASSERT_EQ(translation.request(QStringLiteral("two"), AppLanguage::fr), Start::started);
    // The second call must have reached the translator before the answers are released; otherwise
    // the release could come too early for it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<FakeTranslator::Call> calls = translator.calls();
        return std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.texts == QStringList{"two"}; });
    }));
    translator.releaseWaiting();
    ASSERT_TRUE(translated.wait());
    // The replaced request ends silently: one result for "two", none for "one", and no failure
    // signal either.
    ASSERT_EQ(translated.size(), 1);
    EXPECT_EQ(translated[0][0].toString(), QStringLiteral("fr:two"));
    EXPECT_EQ(translated[0][1].value<AppLanguage>(), AppLanguage::fr);
    EXPECT_TRUE(failed.isEmpty());
}

TEST(PromptTranslationApertium, TranslatesEnglishToSpanish)
{
    // Skips, instead of failing, on machines without the program; the check further down does the
    // same for the language pair.
    if (!QFile::exists(QString::fromLatin1(ApertiumTranslator::programPath)))
        GTEST_SKIP() << "apertium is not installed";
    ApertiumTranslator translator;
    if (translator.availability("en", "es") != TranslationAvailability::Installed)
        GTEST_SKIP() << "apertium-eng-spa is not installed";
    FakeLanguageRecognizer recognizer;
    recognizer.setFallback(QStringLiteral("en"));
    PromptTranslation translation(translator, recognizer);
    QSignalSpy translated(&translation, &PromptTranslation::translated);
    QSignalSpy failed(&translation, &PromptTranslation::failed);
    ASSERT_EQ(translation.request(QStringLiteral("## The house\n- The dog is big."), AppLanguage::es), Start::started);
    // Waits for either signal, so a failure ends the wait at once instead of using up the 30
    // seconds; the size check below then reports it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !translated.isEmpty() || !failed.isEmpty(); }, 30000));
    ASSERT_EQ(translated.size(), 1);
    const QString text = translated[0][0].toString();
    // Only the marks and two words are checked, so a different wording of the sentence still
    // passes.
    EXPECT_TRUE(text.startsWith(QStringLiteral("## "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n- "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("casa"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("perro"), Qt::CaseInsensitive)) << text.toStdString();
}

} // namespace
} // namespace kestrum
