#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace kestrum {

// A sentence vector: one number per dimension, double precision.
using SentenceVector = QList<double>;

// Turns a text into a sentence vector with the model of one language.
// Language identifiers are those of the language recogniser ("en", "ru",
// "zh-Hans", ...). Implementations must be safe to call from any thread.
class SentenceEmbedder {
public:
    virtual ~SentenceEmbedder();

    // Whether this machine can make sentence vectors for `language`.
    virtual bool hasLanguage(const QString& language) const = 0;
    // The vector of `text` made with the model of `language`; nothing when the
    // language is not served or the model gives no vector for the text.
    virtual std::optional<SentenceVector> vector(const QString& text, const QString& language) const = 0;
    // True while a vector of `language` would first wait for its model to be
    // made (minutes after installing); callers that must answer at once go
    // without it meanwhile. Never blocks.
    virtual bool isPreparing(const QString& language) const;
};

} // namespace kestrum
