#include "core/text/TextFolding.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace kestrum;

namespace {

struct FoldCase {
    const char* text;
    const char* folded;
};

// Category names and prompts are matched through this form, so each
// interface language's letters must land where a user typing without
// accents or capitals would expect.
const FoldCase cases[] = {
    {"", ""},
    {"ОТЧЁТ", "отчет"},
    {"ёлка", "елка"},
    {"Йогурт", "иогурт"},
    {"ЙЁ", "ие"},
    {"Straße", "straße"},
    {"STRASSE", "strasse"},
    {"\u1E9E", "ß"},
    {"Äpfel Öl Über", "apfel ol uber"},
    {"Ça va, Débogage", "ca va, debogage"},
    {"Élève Noël garçon", "eleve noel garcon"},
    {"Señor NIÑO acción", "senor nino accion"},
    {"¿Qué pasó?", "¿que paso?"},
    {"Città perché", "citta perche"},
    {"Crème brûlée", "creme brulee"},
    {"ŁÓDŹ", "łodz"},
    {"Ωμέγα", "ωμεγα"},
    {"e\u0301", "e"},
    {"a\u0308\u0301", "a"},
    {"日本語 123", "日本語 123"},
};

TEST(TextFoldingTest, FoldsCaseAndDiacriticsOfEveryInterfaceLanguage)
{
    for (const FoldCase& c : cases)
        EXPECT_EQ(TextFolding::fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

TEST(TextFoldingTest, PlainAsciiFoldsAsInLongerText)
{
    // Text with a non-ASCII letter takes the full Unicode path; each ASCII
    // character must fold there as it does alone.
    for (char16_t c = 1; c < 0x80; ++c) {
        const QString alone = QString(QChar(c)) + QStringLiteral("Ab");
        const QString mixed = alone + QString::fromUtf8("É");
        EXPECT_EQ(TextFolding::fold(alone) + u'e', TextFolding::fold(mixed)) << int(c);
    }
    EXPECT_EQ(TextFolding::fold("Tag_10 %'\"\n"), "tag_10 %'\"\n");
}

} // namespace

TEST(TextFoldingLocale, IndependentOfTheProcessLocale)
{
    // Turkish and Lithuanian have their own lower case of I; a process that
    // runs under them (or under C, or a locale that is not installed) folds
    // the same as any other.
    const icu::Locale saved = icu::Locale::getDefault();
    for (const char* name : {"tr_TR", "az", "lt_LT", "xx_YY", "en_US_POSIX"}) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status)) << name;
        EXPECT_EQ(TextFolding::fold("DISK INFO"), "disk info") << name;
        EXPECT_EQ(TextFolding::fold("Iİ"), "ii") << name;
        EXPECT_EQ(TextFolding::fold("ОТЧЁТ"), "отчет") << name;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
}
