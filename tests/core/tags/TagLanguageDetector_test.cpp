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

// A language that decides a text's tag language wherever it appears does
// so in a text made mostly of another; the others do not.
TEST(TagLanguageDetector, ALanguageWhenPresentDecidesAMixedText)
{
    Detector d;
    d.recognizer->setFallback(QString("en"));
    const struct {
        const char* language;
        const char* line;
        std::optional<QString> expected;
    } cases[] = {
        {"ru", "Привет, мир", QString("ru")},
        {"uk", "Доброго ранку", QString("ru")},
        {"de", "Die Größe der Schriftart", std::nullopt},
        {"fr", "La grève continue", std::nullopt},
        {"en", "The quarterly report", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TagLanguageDetector::languageWhenPresent(c.language), c.expected) << c.language;
        const QString text = QStringLiteral("The quarterly report is due on Friday.\nPlease review the draft.\n")
                             + QString::fromUtf8(c.line);
        if (c.expected) {
            EXPECT_EQ(d.detector.detectLanguage(text), *c.expected) << c.language;
        }
    }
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
