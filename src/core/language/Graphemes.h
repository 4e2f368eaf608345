#pragma once

#include <QString>

namespace kestrum {

// Lengths in user-perceived characters (extended grapheme clusters), which is
// how every length rule of titles, tags, translations and categories counts.
class Graphemes {
public:
    static qsizetype count(const QString& text);
    // The first `n` user-perceived characters of `text`.
    static QString left(const QString& text, qsizetype n);
};

} // namespace kestrum
