#pragma once

#include <QImage>
#include <QStringList>

namespace kestrum {

// A reading with what read it.
struct TextRecognition {
    QStringList lines;
    // The writing system most of the text is in ("Latin", "Cyrillic", "Han",
    // "Japanese", "Hangul", "Arabic"); empty when nothing was read.
    QString script;
    // The recognition languages that were loaded for the reading, in order.
    QStringList languages;
};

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
    // The same lines with the script and languages of the reading. The
    // default knows no script and names no language.
    virtual TextRecognition recognize(const QImage& image, const QStringList& languages) const;
    // Loads ahead what reading text in the first of `languages` needs, so
    // that the first image does not wait for it. Blocks; call it off the
    // main thread. The default has nothing to load.
    virtual void preload(const QStringList& languages) const;
};

} // namespace kestrum
