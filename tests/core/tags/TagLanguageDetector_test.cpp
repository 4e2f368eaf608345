#include "core/tags/TagLanguageDetector.h"
#include "platform/fake/FakeLanguageRecognizer.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct Detector {
    std::shared_ptr<FakeLanguageRecognizer> recognizer = std::make_shared<FakeLanguageRecognizer>();
    TagLanguageDetector detector{recognizer};
};

} // namespace

TEST(TagLanguageDetector, CyrillicWinsThenDictionaryThenRecognizer)
{
    Detector d;
    d.recognizer->setFallback(QString("fr"));
    d.recognizer->setAnswer("Hallo Welt", QString("de"));
    d.recognizer->setAnswer("olá mundo", QString("pt"));
    const struct { const char* text; const char* expected; } cases[] = {
        {"Hello мир", "ru"},       // one Cyrillic letter decides
        {"код", "ru"},
        {"code", "en"},            // set {en, de, fr}: English wins
        {"Bild", "de"},            // its only language
        {"diseño", "es"},
        {"  Bild\n", "de"},        // trimmed first
        {"Hallo Welt", "de"},      // a blank: straight to the recogniser
        {"Design Bild", "fr"},     // even when each word is in the dictionary
        {"olá mundo", "en"},       // outside the six
        {"unknownword", "fr"},     // no blank, not in the dictionary
        {"a\tb", "fr"},            // a tab is not a blank: one word, not found
    };
    for (const auto& c : cases)
        EXPECT_EQ(d.detector.detectLanguage(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(TagLanguageDetector, NoAnswerMeansEnglish)
{
    Detector d;
    d.recognizer->setFallback(std::nullopt);
    EXPECT_EQ(d.detector.detectLanguage(""), "en");
    EXPECT_EQ(d.detector.detectLanguage("   \n "), "en");
    EXPECT_EQ(d.detector.detectLanguage("Bonjour tout le monde"), "en");

    TagLanguageDetector withoutRecognizer(nullptr);
    EXPECT_EQ(withoutRecognizer.detectLanguage("Bonjour tout le monde"), "en");
    EXPECT_EQ(withoutRecognizer.detectLanguage("Bild"), "de");
}

TEST(TagLanguageDetector, SeveralLanguagesWithoutEnglishTakeTheFirstSupported)
{
    // "foto" is German, Spanish and Italian; "piano" Italian only.
    Detector d;
    EXPECT_EQ(d.detector.detectLanguage("foto"), "de"); // {de, es, it}: de comes first of the six
    EXPECT_EQ(d.detector.detectLanguage("piano"), "it");
}
