#include "core/language/AILanguageSupportService.h"
#include "core/language/CategoryDefinition.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/text/TextFolding.h"
#include "platform/NoSentenceEmbedder.h"
#include "platform/fake/FakeSentenceEmbedder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

struct KeywordCase {
    const char* name;
    QString text;
    QString category;
};

void PrintTo(const KeywordCase& c, std::ostream* os)
{
    *os << c.name;
}


class KeywordCategoryTest : public ::testing::TestWithParam<KeywordCase> {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    NoSentenceEmbedder embedder;
    AILanguageSupportService languages{embedder, defaults};
    VectorCategorizationService service{languages, embedder};
};

TEST_P(KeywordCategoryTest, Categorizes)
{
    EXPECT_EQ(service.categorize(GetParam().text), GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordCategoryTest,
    ::testing::Values(
        // "social media" is listed twice and holds a space: 6 points. Five code
        // keywords lose to it, six tie and win by name.
        KeywordCase{"SocialMediaBeatsFive", "social media python javascript typescript sql debug", "marketing"},
        KeywordCase{"SocialMediaTiesSix", "social media python javascript typescript sql debug swift", "code"},
        // "algoritmo" is listed twice: 2 points for code.
        KeywordCase{"AlgoritmoBeatsOne", "algoritmo startup", "code"},
        KeywordCase{"AlgoritmoTiesTwo", "algoritmo startup revenue", "business"},
        // "render" is listed twice: 2 points for image_video.
        KeywordCase{"RenderBeatsOne", "render python", "image_video"},
        KeywordCase{"RenderTiesTwo", "render python sql", "code"},
        // A keyword counts only where a word begins: "ui" inside "cuisine",
        // "еда" inside "редактура" and "lien" inside "client" score nothing.
        KeywordCase{"CuisineIsFood", "cuisine", "food"},
        KeywordCase{"BildungTiesAndIsEducation", "Bildung", "education"},
        KeywordCase{"RedakturaIsWriting", "редактура", "writing"},
        KeywordCase{"ClientIsBusinessAlone", "client", "business"},
        KeywordCase{"ClientAndLinkTie", "client link", "business"},
        KeywordCase{"ApiInsideAWordScoresNothing", "the capital of France", "general"},
        KeywordCase{"ApiAtAWordStart", "Call the API", "code"},
        // A word that begins with the keyword still counts.
        KeywordCase{"InflectedForms", "кода programmierung recipes", "code"},
        KeywordCase{"AfterAnApostrophe", "l'article", "writing"},
        KeywordCase{"AfterPunctuation", "(python)", "code"},
        KeywordCase{"AfterAnotherScript", "用python写", "code"},
        KeywordCase{"NotAfterADigit", "h264render", "general"},
        KeywordCase{"SpacedKeywordAtAWordStart", "best social media plan", "marketing"},
        KeywordCase{"SpacedKeywordInsideAWord", "antisocial media", "general"},
        // A word that only begins with a keyword's letters is another word.
        KeywordCase{"FraudIsNoFrau", "fraud", "general"},
        KeywordCase{"EssentialIsNoEssen", "essential", "general"},
        KeywordCase{"PhotosynthesisIsNoPhoto", "photosynthesis", "general"},
        KeywordCase{"ChicagoIsNoChica", "Chicago", "general"},
        KeywordCase{"PlatformIsNoPlat", "platform", "general"},
        KeywordCase{"RouterIsNoRoute", "router", "general"},
        // Inflection endings, a doubled consonant and a version number keep it.
        KeywordCase{"PluralEnding", "restaurants", "food"},
        KeywordCase{"DoubledConsonant", "debugging", "code"},
        KeywordCase{"GermanPlural", "Rezepten", "food"},
        KeywordCase{"RussianCase", "рецептами", "food"},
        KeywordCase{"VersionNumber", "python3", "code"},
        KeywordCase{"CapitalsAndAccents", "DÉBOGAGE", "code"},
        KeywordCase{"AccentMissingInText", "Debogage rapide", "code"},
        KeywordCase{"YoWrittenAsYe", "Нужен отчет", "business"},
        KeywordCase{"NothingMatches", "Lorem ipsum dolor", "general"},
        KeywordCase{"EmptyText", "", "general"}),
    [](const ::testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.name); });

// Everyday prompts in the six languages; several of them went to design
// (through "ui" in guide, build, cuisine, guía, guida) or to food (through
// "еда" in редактура) while keywords matched inside words.
INSTANTIATE_TEST_SUITE_P(
    EverydayPrompts, KeywordCategoryTest,
    ::testing::Values(
        KeywordCase{"EnAppleTart", "Quick guide to baking an apple tart from this recipe", "food"},
        KeywordCase{"EnDebug", "Debug this Python function that parses dates", "code"},
        KeywordCase{"EnTrip", "Plan a week-long trip to Lisbon with hotel suggestions", "travel"},
        KeywordCase{"EnKotlinWorkouts", "Build a Kotlin app for tracking my workouts", "health"},
        KeywordCase{"DeApfelkuchen", "Schreibe ein Rezept für einen Apfelkuchen mit Streuseln", "food"},
        KeywordCase{"DeProgrammierung", "Einführung in die Programmierung mit Java", "code"},
        KeywordCase{"DeMarathon", "Wie trainiere ich für meinen ersten Marathon? Ein Training bitte", "health"},
        KeywordCase{"FrCuisine", "Idées de cuisine pour un dîner entre amis", "food"},
        KeywordCase{"FrGuideVoyage", "Guide de voyage pour Lyon", "travel"},
        KeywordCase{"FrRapportClient", "Prépare un rapport pour le client", "business"},
        KeywordCase{"EsReceta", "Dame una receta de pan casero sin gluten", "food"},
        KeywordCase{"EsGuiaViaje", "Construir una guía de viaje a Perú", "travel"},
        KeywordCase{"EsExamen", "Guía para preparar el examen de historia", "education"},
        KeywordCase{"ItRicetta", "Scrivi una ricetta per la pasta al forno", "food"},
        KeywordCase{"ItGuidaViaggio", "Guida per un viaggio in Sicilia", "travel"},
        KeywordCase{"ItAllenamento", "Un allenamento per la maratona", "health"},
        KeywordCase{"RuRedaktura", "Редактура статьи о здоровом сне", "writing"},
        KeywordCase{"RuKod", "Напиши код на Python для сортировки списка", "code"},
        KeywordCase{"RuOtel", "Посоветуй отель и маршрут для поездки в Казань", "travel"},
        // Everyday prompts that went to a plainly wrong category through a
        // keyword's letters at the start of another word: they get the
        // category their own keywords give, or "general".
        KeywordCase{"EnCoverLetter", "Rewrite my cover letter for a fraud analyst position at a bank", "writing"},
        KeywordCase{"EnTranslateToSpanish", "Translate this email into Spanish and keep the essential details",
                    "general"},
        KeywordCase{"EnPhotosynthesis", "Explain photosynthesis to a ten-year-old", "general"},
        KeywordCase{"EnBarcelonaGuide", "Write a travel guide to Barcelona with the essential sights", "travel"},
        KeywordCase{"DePhotosynthese", "Erkläre mir die Photosynthese in einfachen Worten", "general"},
        KeywordCase{"FrPhotosynthese", "Explique-moi la photosynthèse simplement", "general"},
        KeywordCase{"EsChicago", "Planea un viaje de fin de semana a Chicago", "travel"},
        KeywordCase{"ItEssenziale", "Traduci questa email in inglese, è essenziale", "general"},
        KeywordCase{"RuFotosintez", "Объясни фотосинтез простыми словами", "education"}),
    [](const ::testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.name); });

namespace {

// Compound parts of a few listed words, as a dictionary would give them.
class ListedCompounds : public CompoundWords {
public:
    QList<qsizetype> partStarts(const QString& foldedWord) const override
    {
        static const QHash<QString, QList<qsizetype>> parts{
            {"kochrezept", {4}}, {"reisekostenbericht", {5, 11}}, {"zahnarzttermin", {4, 8}}};
        return parts.value(foldedWord);
    }
};

} // namespace

TEST(KeywordCategoryCompounds, KeywordsCountAtTheStartOfACompoundPart)
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    NoSentenceEmbedder embedder;
    AILanguageSupportService languages{embedder, defaults};
    ListedCompounds compounds;
    VectorCategorizationService withParts{languages, embedder, &compounds};
    VectorCategorizationService wordsOnly{languages, embedder};

    const struct {
        const char* text;
        const char* withParts;
        const char* wordsOnly;
    } cases[] = {
        {"Ein Kochrezept, bitte", "food", "general"},
        {"KOCHREZEPTE", "general", "general"}, // not a listed compound: no part starts
        // The head counts: "bericht"; not "reise" before another part. As a
        // word alone "reisekostenbericht" holds no keyword.
        {"Reisekostenbericht", "business", "general"},
        // "arzt" only names what kind of appointment it is.
        {"Zahnarzttermin", "general", "general"},
        // Inside a part, not at its start: "ui" in "cuisine" still scores nothing.
        {"cuisine", "food", "food"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withParts.categorize(c.text), c.withParts) << c.text;
        EXPECT_EQ(wordsOnly.categorize(c.text), c.wordsOnly) << c.text;
    }
}

TEST(CategoryDefinitions, KeepTheirOrderAndEveryKeyword)
{
    const QList<CategoryDefinition>& all = CategoryDefinition::all();
    QStringList names;
    qsizetype keywords = 0;
    for (const CategoryDefinition& c : all) {
        names << c.name;
        keywords += c.keywords.size();
        EXPECT_EQ(c.semanticDescriptions.size(), 13) << c.name.toStdString();
    }
    EXPECT_EQ(names, QStringList({"girls", "code", "design", "writing", "marketing", "image_video", "education",
                                  "business", "web", "travel", "food", "health"}));
    EXPECT_EQ(keywords, 408);
}

TEST(TextFoldingCases, FoldsCaseAndMarks)
{
    EXPECT_EQ(TextFolding::fold("Ça VA, Débogage"), "ca va, debogage");
    EXPECT_EQ(TextFolding::fold("ОТЧЁТ"), "отчет");
    EXPECT_EQ(TextFolding::fold("Schüler"), "schuler");
}

class SemanticCategoryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeSentenceEmbedder embedder{4};
    AILanguageSupportService languages{embedder, defaults};

    const CategoryDefinition& category(const QString& name)
    {
        for (const CategoryDefinition& c : CategoryDefinition::all()) {
            if (c.name == name)
                return c;
        }
        throw std::runtime_error("no such category");
    }

    // Every category description points along the last axis, except those given.
    void setDescriptionVectors(const QString& language, const QHash<QString, SentenceVector>& special)
    {
        for (const CategoryDefinition& c : CategoryDefinition::all()) {
            embedder.setVector(c.semanticDescriptions.value(language), language,
                               special.value(c.name, SentenceVector{0, 0, 0, 1}));
        }
    }
};

TEST_F(SemanticCategoryTest, ThresholdIsExclusive)
{
    embedder.setLanguages({"en"});
    setDescriptionVectors("en", {{"travel", {1, 0, 0, 0}}});
    // cos = 9 / 25 = 0.36 exactly
    embedder.setVector("lorem ipsum", "en", SentenceVector{9, 20, 12, 0});
    // cos slightly above 0.36
    embedder.setVector("dolor sit", "en", SentenceVector{9, 20, 11.99, 0});

    VectorCategorizationService service(languages, embedder);
    EXPECT_EQ(service.categorize("Lorem IPSUM"), "general");
    EXPECT_EQ(service.categorize("Dolor sit"), "travel");
    EXPECT_EQ(service.embeddingLanguages(), QStringList({"en"}));
}

TEST_F(SemanticCategoryTest, KeywordsComeBeforeMeaning)
{
    embedder.setLanguages({"en"});
    setDescriptionVectors("en", {{"travel", {1, 0, 0, 0}}});
    embedder.setVector("python trip", "en", SentenceVector{1, 0, 0, 0});
    VectorCategorizationService service(languages, embedder);
    // "trip" and "python" are both keywords; code wins by name before any vector.
    EXPECT_EQ(service.categorize("python trip"), "code");
    EXPECT_FALSE(embedder.embeddedTexts().contains("python trip"));
}

TEST_F(SemanticCategoryTest, EqualScoresKeepTheFirstCategoryAndEachLanguageComparesWithItsOwn)
{
    embedder.setLanguages({"en", "ru"});
    // In English, food and health are equally close; food comes first.
    setDescriptionVectors("en", {{"food", {1, 0, 0, 0}}, {"health", {1, 0, 0, 0}}});
    // In Russian, web is much closer, but only to the Russian text vector.
    setDescriptionVectors("ru", {{"web", {0, 1, 0, 0}}});
    embedder.setVector("lorem", "en", SentenceVector{1, 0.5, 0, 0}); // 0.894 to food/health, 0.447 to web(ru)
    embedder.setVector("lorem", "ru", SentenceVector{0, 0, 0, 0});   // no score in Russian
    VectorCategorizationService service(languages, embedder);
    EXPECT_EQ(service.categorize("lorem"), "food");

    embedder.setVector("ipsum", "en", SentenceVector{0, 0, 1, 0});
    embedder.setVector("ipsum", "ru", SentenceVector{0, 1, 0.5, 0}); // 0.894 to web in Russian
    EXPECT_EQ(service.categorize("ipsum"), "web");
}

TEST_F(SemanticCategoryTest, LanguagesAreFixedAtFirstUse)
{
    embedder.setLanguages({"en"});
    setDescriptionVectors("en", {});
    embedder.setVector("lorem", "en", SentenceVector{1, 0, 0, 0});
    VectorCategorizationService service(languages, embedder);
    EXPECT_EQ(service.categorize("lorem"), "general");

    embedder.setLanguages({"en", "de"});
    languages.recheck();
    EXPECT_EQ(service.embeddingLanguages(), QStringList({"en"}));
}

TEST_F(SemanticCategoryTest, WhileAModelIsMadeOnlyKeywordsCountAndNothingWaits)
{
    embedder.setLanguages({"en", "de"});
    setDescriptionVectors("en", {{"travel", {1, 0, 0, 0}}});
    setDescriptionVectors("de", {{"web", {0, 1, 0, 0}}});
    embedder.setVector("lorem", "en", SentenceVector{1, 0, 0, 0});
    embedder.setVector("lorem", "de", SentenceVector{0, 0, 1, 0});
    embedder.setPreparing({"de"});
    VectorCategorizationService service(languages, embedder);

    // One language still being made: no meaning from the other either.
    EXPECT_EQ(service.categorize("lorem"), "general");
    EXPECT_EQ(service.categorize("plan a trip"), "travel");
    EXPECT_EQ(embedder.waitsForPreparing(), 0);
    EXPECT_EQ(embedder.vectorCalls(), 0);

    // Once made, the same text gets its category by meaning.
    embedder.setPreparing({});
    EXPECT_EQ(service.categorize("lorem"), "travel");
    EXPECT_EQ(service.embeddingLanguages(), QStringList({"de", "en"}));
    EXPECT_EQ(embedder.waitsForPreparing(), 0);
}

TEST(NoEmbedderCategory, FallsBackToKeywordsThenGeneral)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("Kestrum.conf"));
    NoSentenceEmbedder embedder;
    AILanguageSupportService languages(embedder, defaults);
    VectorCategorizationService service(languages, embedder);
    EXPECT_EQ(service.categorize("Plan a trip to Rome"), "travel");
    EXPECT_EQ(service.categorize("Lorem ipsum"), "general");
    EXPECT_TRUE(service.embeddingLanguages().isEmpty());
    // The probe ran and its answer ("Keywords only" everywhere) is kept.
    ASSERT_TRUE(languages.availability().has_value());
    EXPECT_EQ(languages.availability()->size(), 13);
}

} // namespace
