/*
 * Checks how labels from an image classifier become one category, and how the service joins text
 * recognition, classification and person detection into one analysis. The category tests call the
 * static map and matching functions directly, without a service. The service tests pass in fake
 * backends with fixed answers, so each field of the result can be traced to one backend. The last
 * tests cover analyses on the thread pool, where a result must arrive even after the service is
 * gone or while many analyses wait at once.
 */
#include "core/capture/VisionImageAnalysisService.h"

#include "core/settings/UserDefaults.h"

#include "platform/UnavailableImageClassifier.h"
#include "platform/fake/FakeImageClassifier.h"
#include "platform/fake/FakePersonDetector.h"
#include "platform/fake/FakeTextRecognizer.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

using Guess = VisionImageAnalysisService::CategoryGuess;

Guess guess(QList<ImageClassification> labels)
{
    return VisionImageAnalysisService::categoryFor(labels);
}

// The fakes answer with fixed values, so the content does not matter; the image only has to be
// non-null, as a null one is turned away before any backend is asked.
QImage someImage()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(ClassCategoryMap, HoldsTheTermsOfEachKey)
{
    const auto& map = VisionImageAnalysisService::classCategoryMap();
    EXPECT_EQ(map.size(), 174);
    // The counts per key add up to the 174 entries of the map, so moving a term to another key
    // changes two of the expected numbers, and adding one changes a key's number and both totals.
    QHash<QString, int> perKey;
    QSet<QString> terms;
    for (const auto& [term, key] : map) {
        ++perKey[key];
        terms.insert(term);
        // Labels such as "Grand,Piano" are matched as "grand piano", so a term with an upper-case
        // letter would not be found in them.
        EXPECT_EQ(term, term.toLower());
        EXPECT_FALSE(term.contains("  "));
    }
    EXPECT_EQ(terms.size(), 174);  // no term twice
    const QHash<QString, int> expected{{"food", 35},    {"travel", 27}, {"health", 23}, {"code", 13},
                                       {"business", 8}, {"writing", 10}, {"design", 23}, {"girls", 10},
                                       {"education", 13}, {"image_video", 12}};
    EXPECT_EQ(perKey, expected);
    // No term leads to these keys, so a label alone cannot choose them.
    for (const char* key : {"marketing", "web", "general"})
        EXPECT_FALSE(perKey.contains(key)) << key;
}

TEST(ClassCategoryMap, EveryTermMapsAloneToItsKey)
{
    // Two terms hold an earlier term of another key; the table order decides.
    const QHash<QString, QString> shadowed{{"piggy bank", "business"},  // holds "bank"
                                           {"miniskirt", "health"}};   // holds "ski"
    for (const auto& [term, key] : VisionImageAnalysisService::classCategoryMap()) {
        // Each term is given as the only label. Matching looks for terms inside the label and
        // takes the first in table order, so "piggy bank" stops at "bank" and gives that term's
        // key. All terms outside the shadowed table fall back to their own key.
        const Guess g = guess({{term, 0.8f}});
        EXPECT_EQ(g.category, shadowed.value(term, key)) << term.toStdString();
        // The confidence is a float widened to double. 0.8f becomes about 0.800000012, so
        // comparing with the double 0.8 would fail.
        EXPECT_DOUBLE_EQ(g.confidence, static_cast<double>(0.8f));
    }
}

TEST(ClassCategoryMap, ChoosesTheMostConfidentMatchingLabel)
{
    // dining_table is read as "dining table".
    EXPECT_EQ(guess({{"pizza", 0.9f}, {"dining_table", 0.95f}}), (Guess{QString("food"), double(0.95f)}));
    // The order of the labels does not matter while the confidences differ: the pizza comes second
    // but wins with 0.9 over 0.6.
    EXPECT_EQ(guess({{"laptop", 0.6f}, {"pizza", 0.9f}}), (Guess{QString("food"), double(0.9f)}));
    // Equal confidences: the earlier label decides.
    EXPECT_EQ(guess({{"laptop", 0.7f}, {"pizza", 0.7f}}), (Guess{QString("code"), double(0.7f)}));
    // A more confident label without a term does not change the result.
    EXPECT_EQ(guess({{"laptop", 0.5f}, {"nebula", 0.99f}}), (Guess{QString("code"), double(0.5f)}));
}

TEST(ClassCategoryMap, ThresholdIsExclusive)
{
    // The limit itself is excluded. 0.3f widened to double is about 0.300000012, which is above
    // the double 0.3, so the comparison has to be made with a float limit for this label to be
    // rejected.
    EXPECT_EQ(guess({{"pizza", 0.3f}}), (Guess{std::nullopt, 0.0}));
    EXPECT_EQ(guess({{"pizza", 0.29f}}), (Guess{std::nullopt, 0.0}));
    const Guess above = guess({{"pizza", 0.31f}});
    EXPECT_EQ(above.category, QString("food"));
    EXPECT_EQ(above.confidence, static_cast<double>(0.31f));
    // No labels at all and labels without a known term give the same answer: no category and a
    // confidence of exactly 0.0.
    EXPECT_EQ(guess({}), (Guess{std::nullopt, 0.0}));
    EXPECT_EQ(guess({{"nebula", 0.9f}}), (Guess{std::nullopt, 0.0}));
}

TEST(ClassCategoryMap, IdentifiersAreNormalisedAndMatchedInsideWords)
{
    // Outer spaces, the comma and the line break are stripped and the underscore is read as a
    // space, which leaves "coffee mug".
    EXPECT_EQ(guess({{"  Coffee_Mug, \n", 0.5f}}).category, QString("food"));
    EXPECT_EQ(guess({{"Grand,Piano", 0.5f}}).category, QString("design"));
    // "ski" inside a longer word.
    EXPECT_EQ(guess({{"skink", 0.5f}}).category, QString("health"));
    // "cup" inside "cupboard".
    EXPECT_EQ(guess({{"cupboard", 0.5f}}).category, QString("food"));
}

TEST(VisionImageAnalysisService, CombinesTheThreeBackends)
{
    // The first line ends in a space and the second is empty, so any trimming or dropping of blank
    // lines would show in the joined text.
    auto text = std::make_shared<FakeTextRecognizer>(QStringList{"First line ", "", "Zweite Zeile"});
    const VisionImageAnalysisService service(
        text, std::make_shared<FakeImageClassifier>(QList<ImageClassification>{{"monitor", 0.7f}}),
        std::make_shared<FakePersonDetector>(3));
    const auto analysis = service.analyze(someImage());
    ASSERT_TRUE(analysis.has_value());
    // Lines are joined as given, without trimming.
    EXPECT_EQ(analysis->ocrText, QString("First line \n\nZweite Zeile"));
    EXPECT_EQ(analysis->visualCategory, QString("image_video"));
    EXPECT_DOUBLE_EQ(analysis->categoryConfidence, double(0.7f));
    EXPECT_EQ(analysis->personCount, 3);
    EXPECT_EQ(VisionImageAnalysisService::ocrLanguages(),
              QStringList({"ru", "en", "de", "fr", "es", "it", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"}));
}

// The interface language leads, the others keep their order; it decides the
// script read first when the image does not tell.
TEST(VisionImageAnalysisService, RecognitionAsksForTheInterfaceLanguageFirst)
{
    struct Case {
        const char* interface;
        QStringList expected;
    };
    const Case cases[] = {
        {"ru", {"ru", "en", "de", "fr", "es", "it", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"}},
        {"en", {"en", "ru", "de", "fr", "es", "it", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"}},
        {"it", {"it", "ru", "en", "de", "fr", "es", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"}},
        {"xx", {"ru", "en", "de", "fr", "es", "it", "pt", "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"}},
    };
    // A known language moves to the front and those before it shift back by one: "it" goes from
    // sixth to first. An unknown one such as "xx" is not added and leaves the order as it was.
    for (const Case& c : cases)
        EXPECT_EQ(VisionImageAnalysisService::recognitionLanguages(QString::fromLatin1(c.interface)), c.expected)
            << c.interface;

    auto text = std::make_shared<FakeTextRecognizer>(QStringList{"line"});
    const VisionImageAnalysisService service(text, std::make_shared<FakeImageClassifier>(),
                                             std::make_shared<FakePersonDetector>(0));
    // The setting is shared by the whole program, so it is removed right after the analysis to
    // keep it from reaching later tests. analyze() returns the finished result, so the recognizer
    // has already been asked by then.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    service.analyze(someImage());
    UserDefaults::shared().remove(QStringLiteral("appLanguage"));
    EXPECT_EQ(text->lastLanguages(), VisionImageAnalysisService::recognitionLanguages("de"));
}

TEST(VisionImageAnalysisService, ANullImageGivesNothing)
{
    auto text = std::make_shared<FakeTextRecognizer>(QStringList{"x"});
    const VisionImageAnalysisService service(text, std::make_shared<FakeImageClassifier>(),
                                             std::make_shared<FakePersonDetector>(1));
    EXPECT_FALSE(service.analyze(QImage()).has_value());
    // The null image is rejected before the recognizer is called, not merely after an empty
    // reading.
    EXPECT_EQ(text->calls(), 0);
}

TEST(VisionImageAnalysisService, WithoutAClassificationModelThereIsNoCategory)
{
    const VisionImageAnalysisService service(std::make_shared<FakeTextRecognizer>(),
                                             std::make_shared<UnavailableImageClassifier>(),
                                             std::make_shared<FakePersonDetector>(0));
    const auto analysis = service.analyze(someImage());
    ASSERT_TRUE(analysis.has_value());
    // A missing model leaves only the category empty. The analysis itself still exists, which
    // tells this case from the null image above.
    EXPECT_EQ(*analysis, (VisionImageAnalysis{QString(), std::nullopt, 0.0, 0}));
}

TEST(VisionImageAnalysisService, AsyncAnalysisOutlivesTheService)
{
    // Declared outside the block so that it survives the service. The backends are handed over as
    // temporaries, so the service holds the test's only references to them and the running task
    // must keep what it uses alive by itself.
    QFuture<std::optional<VisionImageAnalysis>> future;
    {
        const VisionImageAnalysisService service(std::make_shared<FakeTextRecognizer>(QStringList{"hello"}),
                                                 std::make_shared<FakeImageClassifier>(),
                                                 std::make_shared<FakePersonDetector>(2));
        future = service.analyzeAsync(someImage());
    }
    const auto analysis = future.result();
    ASSERT_TRUE(analysis.has_value());
    EXPECT_EQ(analysis->ocrText, QString("hello"));
    EXPECT_EQ(analysis->personCount, 2);
}

TEST(VisionImageAnalysisService, ManyConcurrentAnalysesOnThePoolFinish)
{
    // Every pool thread may be busy in an analysis waiting for its own
    // sub-tasks; those must still run.
    const VisionImageAnalysisService service(std::make_shared<FakeTextRecognizer>(QStringList{"t"}),
                                             std::make_shared<FakeImageClassifier>(QList<ImageClassification>{{"cup", 0.9f}}),
                                             std::make_shared<FakePersonDetector>(1));
    // All 64 analyses are started before the first is waited for, so they compete for the pool. If
    // waiting analyses kept their sub-tasks from running, result() below would block and the test
    // would hang instead of failing.
    QList<QFuture<std::optional<VisionImageAnalysis>>> futures;
    for (int i = 0; i < 64; ++i)
        futures << service.analyzeAsync(someImage());
    for (auto& f : futures) {
        const auto analysis = f.result();
        ASSERT_TRUE(analysis.has_value());
        EXPECT_EQ(analysis->visualCategory, QString("food"));
    }
}
