// Runs the real apertium program with the Debian language pairs.
#include "platform/apertium/ApertiumTranslator.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Translates with a translator made for this call alone. A default stop token has no stop source
// behind it, so these calls can't be cancelled.
TranslatorReply run(const QStringList& texts, const QString& from, const QString& to)
{
    return ApertiumTranslator().translate(texts, from, to, std::stop_token());
}

// Translates a single text. The status is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value; after a failure value(0) gives an empty string instead of reading
// past the end, and the caller's own check then fails too.
QString one(const QString& text, const QString& from, const QString& to)
{
    const TranslatorReply reply = run({text}, from, to);
    EXPECT_EQ(reply.status, TranslatorReply::Status::Ok);
    return reply.texts.value(0);
}

} // namespace

TEST(ApertiumTranslator, KnowsItsPairs)
{
    ApertiumTranslator translator;
    // Both directions of each pair are listed, since they are looked up separately. They count as
    // installed only on a machine that has the language packages.
    for (const auto& [from, to] : QList<std::pair<QString, QString>>{
             {"en", "es"}, {"es", "en"}, {"fr", "es"}, {"es", "fr"}, {"es", "it"}, {"it", "es"},
             {"en", "fr"}, {"fr", "en"}, {"en", "it"}, {"it", "en"}, {"fr", "it"}, {"it", "fr"}}) {
        EXPECT_EQ(translator.availability(from, to), TranslationAvailability::Installed)
            << from.toStdString() << "->" << to.toStdString();
    }
    // Besides languages without a pair, this covers a language into itself, a code with a region
    // and a pair name given as a language: none of them is mapped to something close.
    for (const auto& [from, to] : QList<std::pair<QString, QString>>{
             {"ru", "en"}, {"en", "ru"}, {"de", "en"}, {"en", "de"}, {"de", "ru"}, {"en", "en"}, {"en-US", "es"},
             {"pt", "es"}, {"es", "eng-spa"}}) {
        EXPECT_EQ(translator.availability(from, to), TranslationAvailability::Unsupported)
            << from.toStdString() << "->" << to.toStdString();
    }
    // With no direct pair the route has two steps that meet in Spanish. The first step's target
    // must be the second one's source, whichever naming the pair uses: fr-es is followed by
    // spa-ita.
    EXPECT_EQ(ApertiumTranslator::route("fr", "it"), QStringList({"fr-es", "spa-ita"}));
    EXPECT_EQ(ApertiumTranslator::route("it", "en"), QStringList({"ita-spa", "spa-eng"}));
}

TEST(ApertiumTranslator, EnglishToSpanishAndBack)
{
    const QString spanish = one("the red car", "en", "es");
    EXPECT_TRUE(spanish.toLower().contains("coche rojo")) << spanish.toStdString();
    // The way back starts from the real output of the way out, not from a fixed Spanish sentence,
    // so a poor first translation can fail this check as well.
    const QString english = one(spanish, "es", "en");
    EXPECT_TRUE(english.toLower().contains("red car")) << english.toStdString();
}

TEST(ApertiumTranslator, FrenchToItalianThroughSpanish)
{
    const QString italian = one("La maison est grande", "fr", "it");
    // Loose checks on single words keep the test independent of how the language data renders the
    // rest of the sentence.
    EXPECT_TRUE(italian.toLower().contains("casa")) << italian.toStdString();
    EXPECT_TRUE(italian.toLower().contains("grande")) << italian.toStdString();
}

TEST(ApertiumTranslator, SharedCallGivesWhatSingleCallsGive)
{
    // Abbreviations, inner full stops, marks and brackets must not move words
    // from one text to the next.
    const QStringList texts = {"U.S.A.",      "multiple. sentences. here", "the red car", "what?",
                               "Mr. Smith",   "3.5",                       "a [b] c",     "hello world!",
                               "I love you",  "trailing...",               "machine learning"};
    const TranslatorReply batch = run(texts, "en", "es");
    ASSERT_EQ(batch.status, TranslatorReply::Status::Ok);
    ASSERT_EQ(batch.texts.size(), texts.size());
    // The single calls run two at a time (the translator is safe from any thread);
    // more pipelines at once only starve each other on a small or busy machine.
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    // blockingMapped returns the results in the order of the input, whichever call ends first, so
    // alone[i] belongs to texts[i]. A failed call gives a marker text, which makes the comparison
    // below fail and name the text concerned.
    const QStringList alone = QtConcurrent::blockingMapped(&pool, texts, [](const QString& text) {
        const TranslatorReply reply = run({text}, "en", "es");
        return reply.status == TranslatorReply::Status::Ok ? reply.texts.value(0) : QStringLiteral("<failed>");
    });
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Apertium may capitalise a sentence start differently; the words must agree.
        EXPECT_EQ(batch.texts[i].toLower(), alone[i].toLower()) << texts[i].toStdString();
    }
}

TEST(ApertiumTranslator, TextWithLineBreaksGoesAloneAndKeepsThem)
{
    // The text with the line break stands between two one-line texts, so the checks also show that
    // the answers come back in the order of the input, however the calls were divided.
    const TranslatorReply reply = run({"the cat", "the house\nthe dog", "the car"}, "en", "es");
    ASSERT_EQ(reply.status, TranslatorReply::Status::Ok);
    ASSERT_EQ(reply.texts.size(), 3);
    EXPECT_TRUE(reply.texts[0].toLower().contains("gato")) << reply.texts[0].toStdString();
    EXPECT_TRUE(reply.texts[1].contains('\n')) << reply.texts[1].toStdString();
    EXPECT_TRUE(reply.texts[1].toLower().contains("casa")) << reply.texts[1].toStdString();
    EXPECT_TRUE(reply.texts[1].toLower().contains("perro")) << reply.texts[1].toStdString();
    EXPECT_TRUE(reply.texts[2].toLower().contains("coche")) << reply.texts[2].toStdString();
}

TEST(ApertiumTranslator, StopBeforeTheWorkIsDoneCancels)
{
    std::stop_source stop;
    // The stop is requested before the call starts, so the result does not hang on timing.
    stop.request_stop();
    const TranslatorReply reply = ApertiumTranslator().translate({"the cat"}, "en", "es", stop.get_token());
    EXPECT_EQ(reply.status, TranslatorReply::Status::Cancelled);
}

TEST(ApertiumTranslator, UnsupportedPairFails)
{
    const TranslatorReply reply = run({"hello"}, "en", "de");
    EXPECT_EQ(reply.status, TranslatorReply::Status::Failed);
    // A failed reply carries no texts at all, not even the untranslated input, so callers must
    // look at the status before they index into it.
    EXPECT_TRUE(reply.texts.isEmpty());
}
