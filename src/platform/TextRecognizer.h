#pragma once

#include <QImage>
#include <QStringList>

#include <functional>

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
    // Told on a reading thread, before the reading ends, of languages that
    // read some of the image's lines better than the first reading did, so
    // that what the text will need next can load meanwhile. Each language at
    // most once per reading; it must return at once.
    using LanguagesFound = std::function<void(const QStringList& languages)>;

    virtual ~TextRecognizer();
    // One entry per recognised text line, in reading order, each the line's
    // best reading without its line break. `languages` are the wanted
    // recognition languages in priority order, as codes such as "ru", "en",
    // "zh-Hans"; a backend uses those it has and ignores the others.
    // Nothing read, or a failure, gives an empty list.
    virtual QStringList recognizeLines(const QImage& image, const QStringList& languages) const = 0;
    // The same lines with the script and languages of the reading. The
    // default knows no script, names no language and finds none early.
    virtual TextRecognition recognize(const QImage& image, const QStringList& languages,
                                      const LanguagesFound& found) const;
    TextRecognition recognize(const QImage& image, const QStringList& languages) const
    {
        return recognize(image, languages, LanguagesFound());
    }
    // Loads ahead what reading text in the first of `languages` needs, so
    // that the first image does not wait for it. Blocks; call it off the
    // main thread. The default has nothing to load.
    virtual void preload(const QStringList& languages) const;
};

} // namespace kestrum
