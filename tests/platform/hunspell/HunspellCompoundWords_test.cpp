#include "core/language/AILanguageSupportService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "platform/NoSentenceEmbedder.h"
#include "platform/hunspell/HunspellCompoundWords.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct SplitCase {
    const char* word;
    QList<qsizetype> starts;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.word;
}

class HunspellCompoundWordsTest : public ::testing::TestWithParam<SplitCase> {
protected:
    static const HunspellCompoundWords& compounds()
    {
        static const HunspellCompoundWords words;
        return words;
    }
};

} // namespace

TEST_P(HunspellCompoundWordsTest, FindsTheParts)
{
    ASSERT_TRUE(compounds().isAvailable()) << "hunspell-de-de is not installed";
    EXPECT_EQ(compounds().partStarts(QString::fromUtf8(GetParam().word)), GetParam().starts);
}

INSTANTIATE_TEST_SUITE_P(
    Words, HunspellCompoundWordsTest,
    ::testing::Values(
        // Folded words: lower case, umlauts without their dots.
        SplitCase{"kochrezept", {4}}, SplitCase{"kochrezepte", {4}}, SplitCase{"nudelrezept", {5}},
        // The modifier need not be known: the head is the longest known tail.
        SplitCase{"lasagnerezept", {7}}, SplitCase{"zahnarzt", {4}}, SplitCase{"urlaubsreise", {7}},
        // Words of their own, or their inflected forms, are not split.
        SplitCase{"interessen", {}}, SplitCase{"rezepte", {}}, SplitCase{"bildung", {}},
        // Not German, too short, or not a word.
        SplitCase{"cuisine", {}}, SplitCase{"koch", {}}, SplitCase{"h264rezept", {}}, SplitCase{"", {}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) {
        return info.param.word[0] ? std::string(info.param.word) : std::string("Empty");
    });

struct GermanCase {
    const char* name;
    const char* text;
    const char* category;
};

void PrintTo(const GermanCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompoundKeywordTest : public ::testing::TestWithParam<GermanCase> {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    NoSentenceEmbedder embedder;
    AILanguageSupportService languages{embedder, defaults};
    HunspellCompoundWords compounds;
    VectorCategorizationService service{languages, embedder, &compounds};
};

// Keyword heads of German compounds count; a word that merely ends in a
// keyword's letters does not, nor does a keyword inside a foreign word.
TEST_P(CompoundKeywordTest, Categorizes)
{
    ASSERT_TRUE(compounds.isAvailable()) << "hunspell-de-de is not installed";
    EXPECT_EQ(service.categorize(QString::fromUtf8(GetParam().text)), GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, CompoundKeywordTest,
    ::testing::Values(
        GermanCase{"Kochrezept", "Ein Kochrezept für vegane Lasagne, bitte", "food"},
        GermanCase{"Lasagnerezept", "Schreib mir ein einfaches Lasagnerezept", "food"},
        GermanCase{"Zahnarzt", "Wie finde ich einen guten Zahnarzt in Berlin?", "health"},
        GermanCase{"Urlaubsreise", "Tipps für eine günstige Urlaubsreise nach Italien", "travel"},
        GermanCase{"Gesundheitstraining", "Ein Gesundheitstraining für den Rücken", "health"},
        // A keyword before another part does not name the compound.
        GermanCase{"Photosynthese", "Erkläre mir die Photosynthese in einfachen Worten", "general"},
        GermanCase{"FrenchPhotosynthese", "Explique-moi la photosynthèse simplement", "general"},
        GermanCase{"Reisekosten", "Wie rechne ich meine Reisekosten ab?", "general"},
        GermanCase{"Interessen", "Meine Interessen in drei Sätzen zusammengefasst", "general"},
        GermanCase{"Cuisine", "Idées de cuisine pour un dîner entre amis", "food"},
        GermanCase{"Redaktura", "Редактура статьи о здоровом сне", "writing"}),
    [](const ::testing::TestParamInfo<GermanCase>& info) { return std::string(info.param.name); });
