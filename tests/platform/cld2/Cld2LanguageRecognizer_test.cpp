/*
 * Checks which language tag the recognizer gives for a text and when it gives none. Both
 * short-text tests run a table of strings through one recognizer and compare the optional result
 * with a tag, or with no value at all. The last test puts a time limit on a text of about a
 * million characters.
 */
#include "platform/cld2/Cld2LanguageRecognizer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(Cld2LanguageRecognizer, NamesTheLanguageOfOrdinarySentences)
{
    Cld2LanguageRecognizer recognizer;
    const struct { const char* text; const char* expected; } cases[] = {
        {"Please write a short article about the gardens of the old town.", "en"},
        {"Bitte schreibe einen kurzen Artikel über die Gärten der Altstadt.", "de"},
        {"Écris un court article sur les jardins de la vieille ville.", "fr"},
        {"Escribe un artículo corto sobre los jardines del casco antiguo.", "es"},
        {"Scrivi un breve articolo sui giardini del centro storico.", "it"},
        {"Напиши короткую статью о садах старого города.", "ru"},
        {"Escreva um pequeno artigo sobre os jardins da cidade velha.", "pt"},
        {"这是一个用于检测语言的简体中文测试文本。", "zh-Hans"},
        {"這是一個用於檢測語言的繁體中文測試文本。", "zh-Hant"},
        {"これは言語を検出するための日本語のテキストです。", "ja"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recognizer.dominantLanguage(QString::fromUtf8(c.text)), QString(c.expected)) << c.text;
}

// "Bild" is a German word, yet one short word is too little to name a language, so it counts as
// nothing, like digits or punctuation.
TEST(Cld2LanguageRecognizer, UnreliableOrEmptyIsNothing)
{
    Cld2LanguageRecognizer recognizer;
    for (const char* text : {"", "   \n", "a", "Bild", "12345 67890", "!!!"})
        EXPECT_FALSE(recognizer.dominantLanguage(QString::fromUtf8(text)).has_value()) << text;
}

TEST(Cld2LanguageRecognizer, LargeTextIsQuick)
{
    Cld2LanguageRecognizer recognizer;
    QString text;
    // Each pass adds 65 characters, so the loop stops after 16132 copies, at 1048580 characters.
    while (text.size() < 1024 * 1024)
        text += QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank. ");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(recognizer.dominantLanguage(text), QString("en"));
    EXPECT_LT(timer.elapsed(), 2000);
}
