#pragma once

#include "RecognitionScripts.h"
#include "platform/TextRecognizer.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace kestrum {

class LineRereader;
class TesseractEngines;
class TesseractLineReader;

// Text recognition with Tesseract's LSTM engine, one script at a time.
// The page is read with the first installed language of the first wanted
// language's script and English; when most lines read far from surely,
// orientation-and-script detection (when its data is installed) picks
// another script to read it with. Lines read with low confidence are read
// again with the next script's languages, or with the script's other
// languages when they hold words the dictionaries do not know, and the
// surer reading is kept. Small letters are upscaled first, larger ones read
// as they are; light text on a dark ground is inverted first.
//
// One engine per language set is loaded on first need and released once it
// has not been used for `idleRelease`; each engine serves one image at a
// time. A page tall enough is cut into up to four strips, read by two
// threads with an engine of its languages each; between strips each thread
// reads again the unsure lines read so far that suit its engines, and the
// engines they need are loaded while the rest is read. Tesseract itself
// runs without OpenMP teams.
class TesseractTextRecognizer : public TextRecognizer {
public:
    using Clock = std::chrono::steady_clock;

    // `dataPath` is the folder of the *.traineddata files; empty picks the
    // system's folder (TESSDATA_PREFIX, then the Debian locations).
    explicit TesseractTextRecognizer(QString dataPath = QString(),
                                     Clock::duration idleRelease = std::chrono::seconds(60));
    ~TesseractTextRecognizer() override;

    QStringList recognizeLines(const QImage& image, const QStringList& languages) const override;
    using TextRecognizer::recognize;
    // Reports a language as soon as a line read again reads better in it.
    TextRecognition recognize(const QImage& image, const QStringList& languages,
                              const LanguagesFound& found) const override;
    void preload(const QStringList& languages) const override;

    QString dataPath() const { return m_dataPath; }
    // Our language codes whose trained data is installed, in the order given.
    QStringList installedLanguages(const QStringList& wanted) const;
    // Whether orientation-and-script detection data is installed.
    bool hasScriptDetection() const;
    // The Tesseract language sets whose engines are loaded now ("eng+deu",
    // "osd"), sorted.
    QStringList loadedEngines() const;
    // "zh-Hans" -> "chi_sim", "ru" -> "rus", ...; empty for a code we do not map.
    static QString tesseractLanguage(const QString& code);
    static QString findDataPath();

private:
    QString detectScript(const QImage& grey, int scale) const;

    const QString m_dataPath;
    // Behind pointers, so that this header does not bring in Tesseract's
    // namespace.
    const std::unique_ptr<TesseractEngines> m_engines;
    const std::unique_ptr<const TesseractLineReader> m_reader;
    const std::unique_ptr<const LineRereader> m_rereader;
};

} // namespace kestrum
