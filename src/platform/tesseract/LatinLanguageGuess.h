#pragma once

#include <QString>
#include <QStringList>

namespace kestrum {

// Which Latin-script language a line most likely is, from its commonest
// short words. The line may come from a reader of another Latin language,
// which drops accents ("lasst" for "lässt"), so words are compared without
// them. Lets an unsure line be read again with the one language it needs
// instead of loading every other language of the script.
class LatinLanguageGuess {
public:
    // The one of `candidates` (our codes: "de", "fr", "es", "it", "pt",
    // "en") with the most of its common words in `line`, when it has at
    // least two and more than any other; empty otherwise.
    static QString of(const QString& line, const QStringList& candidates);
};

} // namespace kestrum
