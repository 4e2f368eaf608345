#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrum {

// Apertium's stream format: words as ^surface/lemma<tag><tag>/...$ between
// blanks. Prepares plain text for an analyser and reads its output back.
class ApertiumStream {
public:
    // Longest run of letters and digits handed to an analyser; longer runs
    // (hashes, base64, glued junk) are blanked: they never make a tag and the
    // analysers slow down sharply on them.
    static constexpr qsizetype kMaxWordLength = 64;

    // A copy of `text` with the same length in UTF-16 units, in which every
    // character the stream format reserves, every control character and every
    // overlong word is replaced by a blank, so offsets stay valid.
    static QString sanitise(const QString& text);

    struct Reading {
        QString lemma;     // first part of a joined reading ("de" of de<pr>+le<det>)
        QStringList tags;  // its tags without brackets, in order
        QString queue;     // the invariable rest of a multiword lemma (" web"), if any
    };
    struct Unit {
        QString surface;
        bool known = false;      // false for "*word"
        QList<Reading> readings; // empty for unknown words
    };

    // The lexical units of an analysed stream, in order. Malformed pieces are
    // skipped.
    static QList<Unit> parse(const QString& stream);

    // Where each unit's surface form starts in `sanitisedText`: units are
    // matched in order from a moving cursor; a unit whose surface cannot be
    // found is dropped (-1).
    static QList<qsizetype> locate(const QString& sanitisedText, const QList<Unit>& units);
};

} // namespace kestrum
