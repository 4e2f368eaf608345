#pragma once

#include "VisionImageAnalysis.h"

#include "platform/ImageClassification.h"
#include "platform/TextRecognizer.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QPair>
#include <QStringList>
#include <memory>
#include <optional>

namespace kestrum {

class ImageClassifier;
class PersonDetector;

// Looks at a captured image and answers at once: the text it can read, a
// category key suggested by what it shows with its confidence, and how many
// people it sees. Backends are injected; the object is immutable and may be
// used from any thread. Backend failures only shrink the result.
class VisionImageAnalysisService {
public:
    struct CategoryGuess {
        std::optional<QString> category;
        double confidence = 0.0;
        friend bool operator==(const CategoryGuess&, const CategoryGuess&) = default;
    };

    VisionImageAnalysisService(std::shared_ptr<const TextRecognizer> textRecognizer,
                               std::shared_ptr<const ImageClassifier> classifier,
                               std::shared_ptr<const PersonDetector> personDetector);

    // Recognition languages in priority order: ru en de fr es it pt zh-Hans
    // zh-Hant ja ko ar uk.
    static const QStringList& ocrLanguages();
    // ocrLanguages() with the interface language first: its script is read
    // first when the image does not tell, and its language leads its script.
    static QStringList recognitionLanguages(const QString& interfaceLanguage);
    // Classification term (lower case, single spaces) -> category key; 174
    // pairs in a fixed order that decides between terms of different keys.
    static const QList<QPair<QString, QString>>& classCategoryMap();
    // The best label above 0.3 whose normalised identifier contains a term;
    // an earlier label wins a tie. (nothing, 0) when none qualifies.
    static CategoryGuess categoryFor(const QList<ImageClassification>& labels);

    // An analysis with the script and languages its text was read with.
    struct DetailedAnalysis {
        VisionImageAnalysis analysis;
        QString script;
        QStringList languages;
    };

    // Runs text recognition, classification and person detection in parallel
    // and waits for all three. Nothing for a null image. `found` hears of
    // the text's languages before the reading ends (see TextRecognizer).
    std::optional<VisionImageAnalysis> analyze(const QImage& image,
                                               const TextRecognizer::LanguagesFound& found = {}) const;
    // The same for a given interface language, with how the text was read.
    std::optional<DetailedAnalysis> analyzeDetailed(const QImage& image, const QString& interfaceLanguage,
                                                    const TextRecognizer::LanguagesFound& found = {}) const;
    // The same on the shared thread pool; the future stays valid after the
    // service is gone.
    QFuture<std::optional<VisionImageAnalysis>> analyzeAsync(const QImage& image) const;

    // The recognised lines joined by "\n" (the text-with-region capture needs only this).
    QString recognizeText(const QImage& image) const;
    // The reading behind recognizeText(), with its script and languages,
    // for the current interface language.
    TextRecognition readText(const QImage& image) const;
    TextRecognition readText(const QImage& image, const QString& interfaceLanguage,
                             const TextRecognizer::LanguagesFound& found = {}) const;
    // Loads the recognition engine of the interface language's script, so
    // that the first screenshot does not wait for it. Blocks: call it off the
    // main thread.
    void preloadRecognition() const;

private:
    std::shared_ptr<const TextRecognizer> m_textRecognizer;
    std::shared_ptr<const ImageClassifier> m_classifier;
    std::shared_ptr<const PersonDetector> m_personDetector;
};

} // namespace kestrum
