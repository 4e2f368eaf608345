#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

namespace kestrum {

class TesseractEngines;

// A line as an engine read it, with what tells how sure the reading is.
struct RecognizedLine {
    QString text;
    float confidence = 0;
    // On the page, at the scale it was read at.
    QRect box;
    // Has a word of some length that no loaded dictionary knows.
    bool unknownWords = false;
    // And one of them was read unsurely.
    bool unsureUnknownWord = false;
    // Words of some length, and how many of them a dictionary knows.
    int longWords = 0;
    int knownWords = 0;
    // Read a second time already.
    bool reread = false;
};

// Reads a page or a single line with the engines of a set of our language
// codes. A page tall enough is cut into up to four strips along bands
// without ink, read by two threads with an engine each.
class TesseractLineReader {
public:
    explicit TesseractLineReader(TesseractEngines& engines);

    // What readPage() does beside reading, on the thread that read a strip:
    // `read` with each strip's lines as soon as it is read (their boxes on
    // the page), then `between` with the thread's engine instance before it
    // takes the next strip; `last` when no strip is left for the thread.
    struct StripWork {
        std::function<void(QList<RecognizedLine>&)> read;
        std::function<void(int instance, bool last)> between;
    };

    // The page's lines in reading order; none when no engine could be loaded.
    std::optional<QList<RecognizedLine>> readPage(const QStringList& languages, const QImage& grey, int scale,
                                                  const StripWork& work = {}) const;
    // Reads `lineImage` as one line; the reading keeps `box`, the line's
    // place on the page. `instance`: which engine of the set.
    std::optional<RecognizedLine> readLine(const QStringList& languages, const QImage& lineImage, int scale,
                                           const QRect& box, int instance) const;

    // Hands an 8-bit grey image to the engine, `scale` times screen size.
    static void setImage(tesseract::TessBaseAPI& api, const QImage& grey, int scale);

private:
    std::optional<QList<RecognizedLine>> readStrip(const QStringList& languages, const QImage& strip, int scale,
                                                   int instance) const;

    TesseractEngines& m_engines;
};

} // namespace kestrum
