#pragma once

#include <QString>

struct sb_stemmer;

namespace kestrum::lexical {

// One Snowball stemmer (libstemmer). Not thread-safe: one instance per thread.
class SnowballStemmer {
public:
    // `algorithm` is a Snowball name such as "english" or "russian".
    explicit SnowballStemmer(const QString& algorithm);
    ~SnowballStemmer();
    SnowballStemmer(const SnowballStemmer&) = delete;
    SnowballStemmer& operator=(const SnowballStemmer&) = delete;

    bool isValid() const { return m_stemmer != nullptr; }
    // The stem of a lower-case word; the word itself when there is no stemmer.
    QString stem(const QString& word) const;

    static bool exists(const QString& algorithm);

private:
    sb_stemmer* m_stemmer = nullptr;
};

} // namespace kestrum::lexical
