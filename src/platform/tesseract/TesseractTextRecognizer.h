#pragma once

#include "RecognitionScripts.h"
#include "platform/TextRecognizer.h"

#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

class TesseractEngines;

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
    TextRecognition recognize(const QImage& image, const QStringList& languages) const override;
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
    struct Line {
        QString text;
        float confidence = 0;
        QRect box;
        // Has a word of some length that no loaded dictionary knows.
        bool unknownWords = false;
        // And one of them was read unsurely.
        bool unsureUnknownWord = false;
        // Read a second time already.
        bool reread = false;
    };
    // What the second readings of a page's lines may use.
    struct Rereading {
        const QImage* page = nullptr;
        int scale = 1;
        QStringList leading;
        QStringList others;
        // Of the next script; empty when there is none.
        QStringList nextLeading;
        QStringList nextOthers;
    };
    // The languages besides the page's leading ones whose readings were kept.
    using Used = QSet<QString>;
    QString detectScript(const QImage& grey, int scale) const;
    // What readPage() does beside reading, on the thread that read a strip:
    // `read` with each strip's lines as soon as it is read (their boxes on
    // the page), then `between` with the thread's engine instance before it
    // takes the next strip.
    struct StripWork {
        std::function<void(QList<Line>&)> read;
        std::function<void(int instance)> between;
    };
    // The page's lines, read in strips by two threads when it can be cut.
    std::optional<QList<Line>> readPage(const QStringList& languages, const QImage& grey, int scale,
                                        const StripWork& work = {}) const;
    std::optional<QList<Line>> readStrip(const QStringList& languages, const QImage& strip, int scale,
                                         int instance) const;
    // Reads `lineImage` as one line; the reading keeps `box`, the line's
    // place on the page.
    std::optional<Line> readLine(const QStringList& languages, const QImage& lineImage, int scale, const QRect& box,
                                 int instance) const;
    static bool needsRereading(const Line& line);
    // The languages the second reading of an unsure line begins with; empty
    // when it needs no engine that the page's reading has not loaded.
    static QStringList firstRereadLanguages(const Line& line, const Rereading& plan);
    // Reads an unsure line again and keeps the surest reading; `helper`: on
    // the second thread, which has the page languages' second engine.
    Used reread(Line& line, const Rereading& plan, bool helper) const;
    // Whether more than half the lines read far from surely.
    static bool mostlyFarFromSure(const QList<Line>& lines);
    static float meanConfidence(const QList<Line>& lines);

    const QString m_dataPath;
    // Behind a pointer, so that this header does not bring in Tesseract's
    // namespace.
    const std::unique_ptr<TesseractEngines> m_engines;
};

} // namespace kestrum
