#include "platform/tesseract/LatinLanguageGuess.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

const QStringList kLatin{"en", "de", "fr", "es", "it", "pt"};

} // namespace

// Lines as a reader of another language returns them, accents lost or
// misread, still name their language by their common words.
TEST(LatinLanguageGuess, NamesTheLanguageOfALineReadWithoutItsAccents)
{
    const struct {
        const char* line;
        const char* language;
    } cases[] = {
        {"Die Gréfe der Schriftart lasst sich in den Einstellungen ander.", "de"},
        {"Uber die Grosse der Schriftart lasst sich streiten.", "de"},
        {"Ouvrez les paramètres de la fenetre pour changer le theme.", "fr"},
        {"Abra la configuracion de la ventana y el menu del programa.", "es"},
        {"Apri le impostazioni della finestra per cambiare il tema.", "it"},
        {"Abra as configuracoes da janela e nao feche o programa.", "pt"},
        {"The quarterly report is due on Friday, please review the draft.", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LatinLanguageGuess::of(QString::fromUtf8(c.line), kLatin), QString(c.language)) << c.line;
}

TEST(LatinLanguageGuess, NoGuessWithoutTwoWordsOfOneLanguageAlone)
{
    // Code, names, a single common word, words several languages share.
    for (const char* line : {"def fibonacci(n: int) -> int:", "Kestrum Inbox Drafts", "Settings der Kestrum",
                             "de la en"})
        EXPECT_EQ(LatinLanguageGuess::of(QString::fromUtf8(line), kLatin), QString()) << line;
    // A word counts only for a language among the candidates.
    EXPECT_EQ(LatinLanguageGuess::of("die der und", {"fr", "es"}), QString());
    EXPECT_EQ(LatinLanguageGuess::of("die der und", {"de", "fr"}), QString("de"));
}
