/*
 * Turns raw text into the folded forms, word lists and 64-bit hashes that serve as keys of the
 * lexicon. Nothing here keeps state, so equal input gives equal output. A change to folding,
 * splitting or hashing makes the keys of lexicons already compiled unreachable.
 */
#include "LexicalText.h"

namespace kestrum::lexical {

namespace {
// Lengths count UTF-16 units, so a letter outside the basic plane counts as two.
constexpr qsizetype kMinWord = 2;
constexpr qsizetype kMaxWord = 48;

bool isMark(QChar c)
{
    const auto cat = c.category();
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

// Spreads each input bit over the whole number, since bucket() and sign() read different bits of
// it. Every step can be undone, so different inputs stay different; 0 stays 0.
std::uint64_t mix(std::uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}
} // namespace

QString LexicalText::fold(QStringView text)
{
    // Lower-case ASCII, the common case, is returned as it is and skips the costly normalisation.
    bool plain = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c.isUpper()) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toString();
    // Decomposition splits "é" into "e" and a combining accent, which the loop below then drops.
    const QString decomposed = text.toString().toCaseFolded().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (!isMark(c))
            out.append(c);
    }
    return out;
}

QStringList LexicalText::words(QStringView text)
{
    QStringList out;
    const QString lower = text.toString().toLower();
    qsizetype start = -1;
    bool hasLetter = false;
    // Ends the current run and keeps it if it qualifies: "mp3" stays, while "2024" has no letter
    // and "a" is too short. A run that is too long is dropped whole, not cut.
    auto flush = [&](qsizetype end) {
        if (start >= 0 && hasLetter) {
            const qsizetype len = end - start;
            if (len >= kMinWord && len <= kMaxWord)
                out.append(lower.mid(start, len));
        }
        start = -1;
        hasLetter = false;
    };
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QChar c = lower.at(i);
        // Combining marks belong to the word they follow (Arabic vowel signs,
        // decomposed accents); surrogate pairs carry letters of other planes.
        const bool inWord = c.isLetterOrNumber() || (start >= 0 && isMark(c)) || c.isSurrogate();
        if (inWord) {
            if (start < 0)
                start = i;
            if (c.isLetter() || c.isSurrogate())
                hasLetter = true;
        } else {
            flush(i);
        }
    }
    // A word that reaches the end of the text has no separator after it to close it.
    flush(lower.size());
    return out;
}

// Stricter than words(): one space, hyphen or surrogate rejects the whole term.
bool LexicalText::isSingleWord(QStringView term)
{
    if (term.size() < kMinWord || term.size() > kMaxWord)
        return false;
    bool hasLetter = false;
    for (QChar c : term) {
        if (c.isLetter())
            hasLetter = true;
        else if (!c.isNumber() && !isMark(c))
            return false;
    }
    return hasLetter;
}

std::uint64_t LexicalText::hash(QStringView prefix, QStringView text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto feed = [&h](QStringView s) {
        for (QChar c : s) {
            const char16_t u = c.unicode();
            // The low byte goes in before the high one by arithmetic, so the byte order of the
            // machine does not matter.
            h ^= static_cast<std::uint8_t>(u & 0xff);
            h *= 0x100000001b3ULL;
            h ^= static_cast<std::uint8_t>(u >> 8);
            h *= 0x100000001b3ULL;
        }
    };
    feed(prefix);
    // The separator keeps prefix and text apart: "f" with "ab" and "fa" with "b" feed different
    // bytes.
    h ^= 0x1f;
    h *= 0x100000001b3ULL;
    feed(text);
    const std::uint64_t m = mix(h);
    return m == 0 ? 1 : m;
}

} // namespace kestrum::lexical
