#pragma once

#include <QString>

namespace kestrum {

// Titles of new prompts. Pure and safe from any thread.
class NLPService {
public:
    static constexpr qsizetype maxTitleLength = 42;

    // The first sentence of the first non-blank line, without leading
    // Markdown marks, shortened at a word boundary to at most 42 characters
    // plus "…". Empty for a text without a non-blank line.
    static QString generateTitle(const QString& text);
};

} // namespace kestrum
