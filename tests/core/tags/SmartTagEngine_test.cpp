/*
 * Runs SmartTagEngine against a fake recognizer, tagger and translator, and checks both its
 * answers and the calls that reach the fakes. Tags arrive through a callback, so those tests run
 * the event loop until it has been called. Preparation is awaited with waitForDone before the
 * tagger's record is read, and translations are read from the returned result.
 */
#include "FakeTagTranslator.h"
#include "core/tags/SmartTagEngine.h"
#include "platform/fake/FakeLanguageRecognizer.h"
#include "platform/fake/FakePosTagger.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct Engine {
    std::shared_ptr<FakeLanguageRecognizer> recognizer = std::make_shared<FakeLanguageRecognizer>();
    std::shared_ptr<FakePosTagger> tagger = std::make_shared<FakePosTagger>();
    std::shared_ptr<test::FakeTagTranslator> translator = std::make_shared<test::FakeTagTranslator>();
    // Declared last because members are built in declaration order and this one is built from the
    // three pointers above.
    SmartTagEngine engine{{recognizer, tagger, translator}};

    Engine()
    {
        recognizer->setFallback(QString("en"));
        tagger->addLanguage("en");
        // Words the tagger has no entry for count as nouns, so plain test words can become tags
        // without being registered one by one.
        tagger->setUnknownClass(LexicalClass::Noun);
    }
};

} // namespace

TEST(SmartTagEngine, GenerateTagsAnswersOnceOnTheMainThreadLater)
{
    Engine e;
    int calls = 0;
    QStringList received;
    QThread* thread = nullptr;
    // The callback writes to locals by reference, so the test has to wait for it before they go
    // out of scope.
    e.engine.generateTags("garden garden city", std::nullopt, [&](const QStringList& tags) {
        ++calls;
        received = tags;
        thread = QThread::currentThread();
    });
    EXPECT_EQ(calls, 0); // never on the caller's stack
    // qWaitFor processes events while it waits; a plain sleep would block the main thread, where
    // the callback is expected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 5000));
    QCoreApplication::sendPostedEvents(); // a second delivery would already be queued
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, QStringList({"garden", "city"}));
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());

    // Empty text must still be answered, with an empty list, or a caller waiting for the callback
    // would never go on.
    int emptyCalls = 0;
    e.engine.generateTags("", std::nullopt, [&](const QStringList& tags) {
        ++emptyCalls;
        EXPECT_TRUE(tags.isEmpty());
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyCalls > 0; }, 5000));
}

// A coming text's languages prepare what its tags will surely need: any
// Cyrillic text is tagged in Russian; a Latin language only matters when
// it dominates the text, which is not known yet, so it loads nothing.
TEST(SmartTagEngine, PrepareLoadsAheadOnlyWhatTheTextSurelyNeeds)
{
    Engine e;
    e.tagger->addLanguage("ru");
    e.tagger->addLanguage("de");
    // German and English are supported by this tagger and still not loaded, while ru and uk
    // together lead to a single "ru" in the record.
    e.engine.prepare({"de", "ru", "en", "uk"});
    e.engine.prepare({"de", "fr"});
    e.engine.prepare({});
    e.engine.waitForDone();
    EXPECT_EQ(e.tagger->prepared(), QStringList({"ru"}));
    EXPECT_TRUE(e.tagger->calls().isEmpty()) << "prepared, not tagged";

    Engine withoutRussian;
    withoutRussian.engine.prepare({"ru"}); // not supported: nothing to load
    withoutRussian.engine.waitForDone();
    EXPECT_TRUE(withoutRussian.tagger->prepared().isEmpty());

    SmartTagEngine none{{e.recognizer, nullptr, nullptr}};
    none.prepare({"ru"}); // no tagger: nothing to load, nothing to crash
    none.waitForDone();
}

TEST(SmartTagEngine, GenerateTagsAppliesTheLibraryContext)
{
    Engine e;
    // The same text gives garden and city without a context, so the missing garden below shows
    // that the context was applied.
    const TagLibraryContext ctx({{"garden", {"a", "b", "c"}}}, {{"garden", 20}}, 100);
    QStringList received;
    bool done = false;
    e.engine.generateTags("garden garden city", ctx, [&](const QStringList& tags) {
        received = tags;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(received, QStringList({"city"}));
}

TEST(SmartTagEngine, AiTranslationsAskTheOtherLanguagesInOrder)
{
    Engine e;
    e.translator->setAnswer(QString::fromUtf8("кошка"), "ru", "en", "cat");
    e.translator->setAnswer(QString::fromUtf8("кошка"), "ru", "de", "Katze");
    // An empty answer is left out of the result, just like es and it, which have no answer at all.
    // Both kinds are still asked, as the list of calls shows.
    e.translator->setAnswer(QString::fromUtf8("кошка"), "ru", "fr", "");
    const QHash<QString, QString> ru = e.engine.aiTranslations(QString::fromUtf8("кошка")).result();
    EXPECT_EQ(ru, (QHash<QString, QString>{{"en", "cat"}, {"de", "Katze"}}));
    // The source is ru although the recognizer falls back to en, and the source language itself is
    // not among the targets.
    EXPECT_EQ(e.translator->calls(),
              QStringList({QString::fromUtf8("кошка|ru|en"), QString::fromUtf8("кошка|ru|de"),
                           QString::fromUtf8("кошка|ru|fr"), QString::fromUtf8("кошка|ru|es"),
                           QString::fromUtf8("кошка|ru|it")}));
}

TEST(SmartTagEngine, AiTranslationsOfAnEnglishTag)
{
    Engine e;
    // With no language recognized, the tag is taken as English: the calls below name en as the
    // source.
    e.recognizer->setFallback(std::nullopt);
    const QHash<QString, QString> none = e.engine.aiTranslations("gardening").result();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(e.translator->calls(), QStringList({"gardening|en|ru", "gardening|en|de", "gardening|en|fr",
                                                  "gardening|en|es", "gardening|en|it"}));
}

TEST(SmartTagEngine, WithoutTranslatorNothingIsTranslated)
{
    SmartTagEngine engine;
    EXPECT_TRUE(engine.aiTranslations("garden").result().isEmpty());
}

TEST(SmartTagEngine, StaticVocabularyForwards)
{
    EXPECT_EQ(SmartTagEngine::dictionaryTranslation(QString::fromUtf8("Дизайн"), "de"), QString("Design"));
    EXPECT_TRUE(SmartTagEngine::isJunkTag(" Для "));
    // Surrounding spaces and the capital letter do not keep a word from being matched as junk.
    EXPECT_EQ(SmartTagEngine::supportedLanguages().size(), 6);
    // The index leads from a translated word back to its English one.
    EXPECT_EQ(SmartTagEngine::reverseIndex().value(QString::fromUtf8("код")), "code");
    Engine e;
    EXPECT_EQ(e.engine.detectLanguage("Hello world"), "en");
    // One Cyrillic word is enough for ru, even after a Latin one and with en as the fallback.
    EXPECT_EQ(e.engine.detectLanguage(QString::fromUtf8("Hello мир")), "ru");
}
