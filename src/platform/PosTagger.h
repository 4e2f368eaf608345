#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// Lexical classes a part-of-speech tagger reports for a word.
enum class LexicalClass {
    Noun,
    Verb,
    Adjective,
    Adverb,
    Pronoun,
    Determiner,
    Particle,
    Preposition,
    Number,
    Conjunction,
    Interjection,
    Idiom,
    OtherWord,
};

// One word of the analysed text. `start` and `length` are UTF-16 offsets into
// the text given to tag(); punctuation and white space are not reported.
struct PosToken {
    qsizetype start = 0;
    qsizetype length = 0;
    std::optional<LexicalClass> lexicalClass; // nothing when the tagger cannot tell
    QString lemma;                            // empty when the tagger knows none
};

// Splits a text into words and gives each its lexical class and lemma, for
// one language at a time. Implementations must be safe to call from several
// threads at once; a call may block for a while (run it off the main thread).
class PosTagger {
public:
    virtual ~PosTagger();
    // Whether tag() can analyse texts in this language ("en", "ru", ...).
    virtual bool supports(const QString& language) const = 0;
    // Words of `text` in order of appearance. For an unsupported language, or
    // when the analysis fails, the result is empty.
    virtual QList<PosToken> tag(const QString& text, const QString& language) const = 0;
    // Loads ahead what tag() needs for the language, so that the first text
    // in it does not wait for it. Blocks: call it off the main thread. The
    // default has nothing to load.
    virtual void prepare(const QString& language) const;
    // Lets go of the language data it loaded (dictionaries, transducers);
    // the next call loads it again and tags as before. Taggers do this
    // by themselves once unused for a while. The default holds nothing.
    virtual void release() const;
};

} // namespace kestrum
