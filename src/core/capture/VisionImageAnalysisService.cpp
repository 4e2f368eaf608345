/*
 * Turns one image into recognised text, a category and a person count by asking three injected
 * backends. Classification and person detection run as pool tasks while the calling thread reads
 * the text, and the results meet in analyzeDetailed(), on which analyze() and analyzeAsync() rest.
 * Labels become a category by searching them for the terms of a fixed table. The methods change no
 * member, and the language list and term map shared between calls are built once and then only
 * read.
 */
#include "VisionImageAnalysisService.h"

#include "core/async/BackgroundPool.h"
#include "core/settings/AppLanguage.h"
#include "platform/ImageClassifier.h"
#include "platform/PersonDetector.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

namespace {

// Flattens the table row by row, so the pairs keep the order written here. That order is part of
// the result: among the terms found in one label categoryFor() keeps the first, so moving a row
// can change the category of a label that holds terms of two keys.
QList<QPair<QString, QString>> buildClassCategoryMap()
{
    // Terms are sought as written in normalised labels, so they must be lower case, with spaces
    // instead of underscores or commas; hyphens stay, as in "ping-pong ball". They match inside
    // words too: "apple" is found in "pineapple".
    const struct {
        const char* key;
        std::initializer_list<const char*> terms;
    } table[] = {
        {"food", {"pizza", "plate", "dining table", "restaurant", "coffee mug", "espresso", "cup",
                  "bakery", "cheeseburger", "hotdog", "french loaf", "bagel", "dough", "grilled salmon",
                  "ice cream", "banana", "orange", "apple", "strawberry", "pomegranate", "carbonara",
                  "guacamole", "chocolate sauce", "consomme", "corn", "meat loaf", "mushroom", "pretzel",
                  "pudding", "soup bowl", "spaghetti", "trifle", "burrito", "candy", "cauliflower"}},
        {"travel", {"seashore", "seacoast", "lakeside", "alp", "volcano", "cliff", "valley", "beacon",
                    "mountain bike", "airliner", "airship", "castle", "palace", "monastery", "lighthouse",
                    "beach wagon", "motor scooter", "triumphal arch", "fountain", "gondola", "streetcar",
                    "suspension bridge", "trailer truck", "yawl", "dock", "breakwater", "schooner"}},
        {"health", {"dumbbell", "barbell", "gym", "soccer ball", "basketball", "volleyball",
                    "tennis ball", "baseball", "ski", "rowing boat", "swimming trunks", "horizontal bar",
                    "jersey", "parallel bars", "ping-pong ball", "punching bag", "rugby ball",
                    "running shoe", "ski mask", "sports car", "tennis racket", "balance beam",
                    "croquet ball"}},
        {"code", {"desktop computer", "laptop", "notebook", "hand-held computer", "computer keyboard",
                  "mouse", "hard disc", "ipod", "modem", "laptop computer", "joystick", "space bar",
                  "carton"}},
        {"business", {"cash machine", "bank", "ledger", "payphone", "safe", "shopping basket",
                      "shopping cart", "slot"}},
        {"writing", {"letter", "envelope", "quill", "typewriter keyboard", "bookshop", "book jacket",
                     "cardigan", "comic book", "jigsaw puzzle", "menu"}},
        {"design", {"art gallery", "painting", "picture frame", "cello", "guitar", "piano", "drum",
                    "accordion", "dutch oven", "flowerpot", "grand piano", "gown", "harmonica",
                    "hourglass", "lamp", "military uniform", "obelisk", "organ", "pencil sharpener",
                    "piggy bank", "pop bottle", "pot", "rocking chair"}},
        {"girls", {"bride", "groom", "maillot", "bikini", "brassiere", "swimsuit", "kimono", "miniskirt",
                   "sombrero", "wig"}},
        {"education", {"school bus", "crayon", "abacus", "blackboard", "chalkboard", "library", "maze",
                       "bookcase", "pencil box", "rule", "slide rule", "teddy", "tricycle"}},
        {"image_video", {"movie camera", "camera", "video camera", "television", "television system",
                         "monitor", "projector", "tape player", "vcr", "digital watch", "display",
                         "screen"}},
    };
    QList<QPair<QString, QString>> map;
    for (const auto& row : table) {
        for (const char* term : row.terms)
            map.append({QString::fromLatin1(term), QString::fromLatin1(row.key)});
    }
    return map;
}

// Brings a label to the form of the terms: "Coffee_Mug" becomes "coffee mug". Runs of spaces
// inside are kept, so "ice, cream" ends up with two spaces and does not contain "ice cream".
QString normalisedIdentifier(const QString& identifier)
{
    QString s = identifier.toLower();
    s.replace(QChar(u'_'), QChar(u' '));
    s.replace(QChar(u','), QChar(u' '));
    return s.trimmed();
}

} // namespace

// Each backend may be null; its part of the result then stays empty or zero.
VisionImageAnalysisService::VisionImageAnalysisService(std::shared_ptr<const TextRecognizer> textRecognizer,
                                                       std::shared_ptr<const ImageClassifier> classifier,
                                                       std::shared_ptr<const PersonDetector> personDetector)
    : m_textRecognizer(std::move(textRecognizer))
    , m_classifier(std::move(classifier))
    , m_personDetector(std::move(personDetector))
{
}

const QStringList& VisionImageAnalysisService::ocrLanguages()
{
    static const QStringList languages{"ru", "en", "de", "fr", "es", "it", "pt",
                                       "zh-Hans", "zh-Hant", "ja", "ko", "ar", "uk"};
    return languages;
}

QStringList VisionImageAnalysisService::recognitionLanguages(const QString& interfaceLanguage)
{
    QStringList languages = ocrLanguages();
    const qsizetype at = languages.indexOf(interfaceLanguage);
    // Index 0 needs no move, and -1 means the language is not listed, which leaves the order as it
    // is. For "de" the index is 2 and the result begins de, ru, en, fr. The move works on a copy,
    // so the shared list does not change.
    if (at > 0)
        languages.move(at, 0);
    return languages;
}

const QList<QPair<QString, QString>>& VisionImageAnalysisService::classCategoryMap()
{
    // Built on first use. C++ makes this initialisation thread-safe, which matters because
    // categoryFor() runs on pool threads.
    static const QList<QPair<QString, QString>> map = buildClassCategoryMap();
    return map;
}

VisionImageAnalysisService::CategoryGuess
VisionImageAnalysisService::categoryFor(const QList<ImageClassification>& labels)
{
    // Single precision, as the classifier reports it: 0.3 itself never qualifies.
    constexpr float threshold = 0.3f;
    float best = threshold;
    std::optional<QString> category;
    for (const ImageClassification& label : labels) {
        if (label.confidence < threshold)
            continue;
        const QString identifier = normalisedIdentifier(label.identifier);
        for (const auto& [term, key] : classCategoryMap()) {
            // The strict comparison keeps the first match among equals. For "laptop screen" at
            // 0.8, "laptop" sets code and raises best to 0.8; "screen" comes later in the table
            // and no longer exceeds it, so image_video is not taken.
            if (identifier.contains(term) && label.confidence > best) {
                best = label.confidence;
                category = key;
            }
        }
    }
    // best changes only together with category, and only upwards, so equality means that no label
    // qualified; the exact comparison of floats is sound here.
    if (best == threshold)
        return {std::nullopt, 0.0};
    return {category, static_cast<double>(best)};
}

QString VisionImageAnalysisService::recognizeText(const QImage& image) const
{
    return readText(image).lines.join(QChar(u'\n'));
}

TextRecognition VisionImageAnalysisService::readText(const QImage& image) const
{
    return readText(image, currentAppLanguageCode());
}

TextRecognition VisionImageAnalysisService::readText(const QImage& image, const QString& interfaceLanguage,
                                                     const TextRecognizer::LanguagesFound& found) const
{
    // Without a recogniser or an image the reading is empty and found is not passed on to anyone.
    if (!m_textRecognizer || image.isNull())
        return TextRecognition{};
    return m_textRecognizer->recognize(image, recognitionLanguages(interfaceLanguage), found);
}

void VisionImageAnalysisService::preloadRecognition() const
{
    // Uses the same language list as readText() does for the current interface language, so that
    // what is loaded is what a later reading asks for.
    if (m_textRecognizer)
        m_textRecognizer->preload(recognitionLanguages(currentAppLanguageCode()));
}

std::optional<VisionImageAnalysis>
VisionImageAnalysisService::analyze(const QImage& image, const TextRecognizer::LanguagesFound& found) const
{
    std::optional<DetailedAnalysis> detailed = analyzeDetailed(image, currentAppLanguageCode(), found);
    if (!detailed)
        return std::nullopt;
    // The script and languages of the reading are dropped here; only the analysis is moved out.
    return std::move(detailed->analysis);
}

std::optional<VisionImageAnalysisService::DetailedAnalysis>
VisionImageAnalysisService::analyzeDetailed(const QImage& image, const QString& interfaceLanguage,
                                            const TextRecognizer::LanguagesFound& found) const
{
    // Checked before a task is queued, so a null image costs the pool nothing.
    if (image.isNull())
        return std::nullopt;

    // Classification and person detection go to the pool while this thread
    // reads the text; waiting on a future runs a task not yet started inline,
    // so this is safe from a pool thread too.
    auto classifier = m_classifier;
    // The task holds its own reference to the classifier and its own QImage, which shares the
    // pixels instead of copying them, and does not use this object.
    QFuture<CategoryGuess> guess = QtConcurrent::run(backgroundPool(), [classifier, image] {
        return classifier ? categoryFor(classifier->classify(image)) : CategoryGuess{};
    });
    auto personDetector = m_personDetector;
    QFuture<int> persons = QtConcurrent::run(
        backgroundPool(), [personDetector, image] { return personDetector ? personDetector->countPersons(image) : 0; });

    DetailedAnalysis detailed;
    TextRecognition reading = readText(image, interfaceLanguage, found);
    detailed.analysis.ocrText = reading.lines.join(QChar(u'\n'));
    detailed.script = std::move(reading.script);
    detailed.languages = std::move(reading.languages);
    // Asked for only after the reading, so that both tasks can run meanwhile; waiting earlier
    // would put the steps one after another. When analyzeAsync() occupies the pool's only thread,
    // the classification starts here, inside result().
    const CategoryGuess category = guess.result();
    detailed.analysis.visualCategory = category.category;
    detailed.analysis.categoryConfidence = category.confidence;
    detailed.analysis.personCount = persons.result();
    return detailed;
}

// The interface language is looked up when the task runs analyze(), not at this call, and no found
// callback is passed.
QFuture<std::optional<VisionImageAnalysis>> VisionImageAnalysisService::analyzeAsync(const QImage& image) const
{
    // A copy of the service keeps the backends alive for the task.
    return QtConcurrent::run(backgroundPool(), [service = *this, image] { return service.analyze(image); });
}

} // namespace kestrum
