/*
 * Gathers a growing list of hashed, weighted features for each folded word of one language.
 * entryFor gives a word a dense index and seeds its list with the word's own stem feature; callers
 * then append evidence under that index with add. The top two bits of a feature name its block, so
 * blocks can share one list and still be told apart. The same feature may stand in a list several
 * times, because duplicates are merged only when compact runs.
 */
#pragma once

#include "LexicalSources.h"
#include "LexicalText.h"
#include "SnowballStemmer.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kestrum::lexical {

using Feature = std::pair<std::uint64_t, float>;

// Evidence comes in blocks (the word itself, its thesaurus groups, its
// WordNet meanings); each block is normalised on its own and then weighted,
// so a word listed in hundreds of thesaurus groups does not drown its
// WordNet meanings, nor the other way round.
enum Block : std::uint64_t { OwnBlock = 0, ThesaurusBlock = 1, WordNetBlock = 2, GlossBlock = 3 };
constexpr int kBlockShift = 62;
// The low 62 bits hold the id and the top two the block, which leaves room for exactly the values
// 0 to 3.
constexpr std::uint64_t kIdMask = (std::uint64_t(1) << kBlockShift) - 1;

inline std::uint64_t tagged(std::uint64_t id, Block b)
{
    return (id & kIdMask) | (static_cast<std::uint64_t>(b) << kBlockShift);
}

// Mixes the tag into the hash so that equal numbers of different kinds stay apart: id 5 under 'w'
// and id 5 under 'd' give different features. The result is put in WordNetBlock.
inline std::uint64_t idFeature(char tag, std::uint64_t id)
{
    std::uint64_t x = id * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(tag) * 0xD1B54A32D192ED03ULL;
    x ^= x >> 31;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 29;
    return tagged(x == 0 ? 1 : x, WordNetBlock);
}

// The words of one language and the features gathered for each.
class LexiconCollector {
public:
    explicit LexiconCollector(const LexicalSources& sources)
        : m_stemmer(sources.snowballAlgorithm)
    {
    }

    QString stem(const QString& folded)
    {
        auto it = m_stemCache.constFind(folded);
        if (it != m_stemCache.constEnd())
            return *it;
        const QString s = m_stemmer.stem(folded);
        m_stemCache.insert(folded, s);
        return s;
    }

    std::uint64_t lemmaFeature(const QString& folded) { return LexicalText::hash(u"s", stem(folded)); }

    std::uint32_t entryFor(const QString& folded)
    {
        auto it = m_index.constFind(folded);
        if (it != m_index.constEnd())
            return *it;
        const auto e = static_cast<std::uint32_t>(m_entries.size());
        m_index.insert(folded, e);
        // The form and its feature list are pushed together, so index e means the same word in
        // m_forms, m_entries and m_index.
        m_forms.push_back(folded);
        m_entries.emplace_back();
        add(e, tagged(lemmaFeature(folded), OwnBlock), 1.0);
        return e;
    }

    std::optional<std::uint32_t> existing(const QString& folded) const
    {
        auto it = m_index.constFind(folded);
        if (it == m_index.constEnd())
            return std::nullopt;
        return *it;
    }

    // `e` must come from entryFor or existing, as it is not range-checked.
    void add(std::uint32_t e, std::uint64_t feature, double weight)
    {
        auto& f = m_entries[e];
        f.emplace_back(feature, static_cast<float>(weight));
        // Compacting from 1536 down to at most 400 leaves room for over a thousand appends before
        // the next sort.
        if (f.size() >= 1536)
            compact(f, 400);
    }

    // Sums duplicates, then keeps the `keep` heaviest: (A,1), (B,2), (A,3) becomes (A,4), (B,2).
    // Sorting by id first brings equal features together. When the list is cut, the survivors are
    // in no particular order.
    static void compact(std::vector<Feature>& f, std::size_t keep)
    {
        std::sort(f.begin(), f.end(), [](const Feature& a, const Feature& b) { return a.first < b.first; });
        std::size_t out = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (out > 0 && f[out - 1].first == f[i].first)
                f[out - 1].second += f[i].second;
            else
                f[out++] = f[i];
        }
        f.resize(out);
        if (f.size() > keep) {
            std::nth_element(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(keep), f.end(),
                             [](const Feature& a, const Feature& b) { return a.second > b.second; });
            f.resize(keep);
        }
    }

    std::vector<std::vector<Feature>>& entries() { return m_entries; }
    const std::vector<QString>& forms() const { return m_forms; }

private:
    SnowballStemmer m_stemmer;
    QHash<QString, QString> m_stemCache;
    QHash<QString, std::uint32_t> m_index;
    std::vector<QString> m_forms;
    std::vector<std::vector<Feature>> m_entries;
};

} // namespace kestrum::lexical
