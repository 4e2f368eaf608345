#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrum {

// Which recognition languages belong to which writing system. Recognising
// with the languages of one script at a time keeps Latin text from being
// read as Cyrillic or Chinese look-alikes.
class RecognitionScripts {
public:
    struct ScriptSet {
        QString script;
        QStringList languages;
        friend bool operator==(const ScriptSet&, const ScriptSet&) = default;
    };

    // "Latin", "Cyrillic", "Han", "Japanese", "Hangul" or "Arabic" for one
    // of our language codes; empty for a code we do not place.
    static QString scriptOf(const QString& languageCode);
    // Our script for a script name that Tesseract's orientation-and-script
    // detection reports ("Latin", "Fraktur", "Katakana", "Korean", ...);
    // empty for a script none of our languages is written in.
    static QString fromDetected(const QString& detected);
    // The languages grouped by script, each group in the order given, the
    // groups in the order their first language comes.
    static QList<ScriptSet> group(const QStringList& languages);
    // The languages a page of the set's script is read with first: the
    // set's first language and English when the set holds it. Every
    // language loaded costs start-up time and memory, and Tesseract tries
    // each on every word it is unsure of.
    static QStringList leading(const ScriptSet& set);
    // The set's other languages, for lines the leading ones read unsurely.
    static QStringList others(const ScriptSet& set);
    // The script most letters of the lines are written in; empty without
    // letters of our scripts. Kana counts as Japanese, so does Han beside it.
    static QString dominantScript(const QStringList& lines);
};

} // namespace kestrum
