/*
 * Checks that a blocking translate call gets its answer when it runs on a pool thread while the
 * main thread keeps its event loop going. Each test builds the fake translator, the bridge, the
 * service and the adapter in that order, because each one is constructed from an earlier one, and
 * ends by shutting the bridge down. The last test goes one level higher and lets SmartTagEngine do
 * the asking.
 */
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TranslationServiceTagTranslator.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakeTranslator.h"

#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(TranslationServiceTagTranslator, AnswersOffTheMainThreadThroughTheService)
{
    FakeTranslator translator;
    translator.setAvailability("en", "es", TranslationAvailability::Installed);
    translator.setTranslation("en", "es", "garden", "jardín");
    TagTranslationBridge bridge(translator);
    TranslationService service(translator, bridge);
    auto adapter = std::make_shared<TranslationServiceTagTranslator>(service);

    // The service may need this thread's event loop: the main thread gets nothing.
    EXPECT_FALSE(adapter->translate("garden", "en", "es").has_value());

    QFuture<std::optional<QString>> answer =
        QtConcurrent::run([adapter] { return adapter->translate("garden", "en", "es"); });
    // qWaitFor processes events while it polls. Calling result() straight away would block this
    // thread, and with it the loop the service may need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10000));
    EXPECT_EQ(answer.result(), QString::fromUtf8("jardín"));

    // Only en to es was made available, so this pair has to come back empty.
    QFuture<std::optional<QString>> unsupported =
        QtConcurrent::run([adapter] { return adapter->translate("garden", "en", "ru"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return unsupported.isFinished(); }, 10000));
    EXPECT_FALSE(unsupported.result().has_value());
    bridge.shutdown();
}

TEST(TranslationServiceTagTranslator, GivesUpAfterItsTimeout)
{
    FakeTranslator translator;
    translator.setAvailability("en", "es", TranslationAvailability::Installed);
    // Answers are held back, so only the limit of 300 can end the call, long before the 10000 ms
    // wait runs out.
    translator.setDelayed(true);
    TagTranslationBridge bridge(translator);
    TranslationService service(translator, bridge);
    auto adapter = std::make_shared<TranslationServiceTagTranslator>(service, 300);
    QFuture<std::optional<QString>> answer =
        QtConcurrent::run([adapter] { return adapter->translate("garden", "en", "es"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 10000));
    EXPECT_FALSE(answer.result().has_value());
    // Released only after the check, so a late answer cannot be what ended the call.
    translator.releaseWaiting();
    bridge.shutdown();
}

TEST(TranslationServiceTagTranslator, FeedsTheEnginesAiTranslations)
{
    FakeTranslator translator;
    for (const char* target : {"ru", "de", "fr", "es", "it"})
        translator.setAvailability("en", target, TranslationAvailability::Installed);
    translator.setTranslation("en", "es", "gardening", "jardinería");
    translator.setTranslation("en", "it", "gardening", "giardinaggio");
    // One failing language must be missing from the result without costing the others: es and it
    // still arrive.
    translator.setFailing("en", "de", true);
    TagTranslationBridge bridge(translator);
    TranslationService service(translator, bridge);
    auto recognizer = std::make_shared<FakeLanguageRecognizer>();
    SmartTagEngine engine({recognizer, nullptr, std::make_shared<TranslationServiceTagTranslator>(service)});

    QFuture<QHash<QString, QString>> result = engine.aiTranslations("gardening");
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 20000));
    const QHash<QString, QString> forms = result.result();
    EXPECT_EQ(forms.value("es"), QString::fromUtf8("jardinería"));
    EXPECT_EQ(forms.value("it"), "giardinaggio");
    EXPECT_FALSE(forms.contains("de"));
    bridge.shutdown();
}
