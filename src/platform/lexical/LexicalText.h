#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

namespace kestrum::lexical {

// Text normalisation shared by the lexicon builder and the embedder: both
// sides must fold and split words the same way or nothing would match.
class LexicalText {
public:
    // Lower case without diacritics ("Débogage" -> "debogage", "ё" -> "е"),
    // the form the category inference also hands in.
    static QString fold(QStringView text);

    // Words of a text in lower case (diacritics kept, for Hunspell): runs of
    // letters and digits with at least one letter, 2..48 characters long.
    static QStringList words(QStringView text);

    // Whether a thesaurus term is one plain word (no spaces, digits only, ...).
    static bool isSingleWord(QStringView term);

    // 64-bit hash of a feature name; stable across runs and machines.
    static std::uint64_t hash(QStringView prefix, QStringView text);

    // Where a feature lands in a vector of `dimension` numbers, and its
    // sign. Dimension 0 is left out: it carries the shared component.
    static std::uint32_t bucket(std::uint64_t feature, std::uint32_t dimension)
    {
        return 1 + static_cast<std::uint32_t>((feature & kFeatureMask) % (dimension - 1));
    }
    static double sign(std::uint64_t feature) { return ((feature >> 61) & 1) ? -1.0 : 1.0; }
    static constexpr std::uint64_t kFeatureMask = (std::uint64_t(1) << 61) - 1;
};

} // namespace kestrum::lexical
