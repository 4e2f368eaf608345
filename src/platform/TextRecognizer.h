#pragma once

#include <QImage>
#include <QStringList>

namespace kestrum {

// Reads the text in an image. Safe to call from any thread.
class TextRecognizer {
public:
    virtual ~TextRecognizer();
    // One entry per recognised text line, in reading order, each the line's
    // best reading without its line break. `languages` are the wanted
    // recognition languages in priority order, as codes such as "ru", "en",
    // "zh-Hans"; a backend uses those it has and ignores the others.
    // Nothing read, or a failure, gives an empty list.
    virtual QStringList recognizeLines(const QImage& image, const QStringList& languages) const = 0;
};

} // namespace kestrum
