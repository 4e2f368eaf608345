/*
 * Sorts the words so that each one's extensions sit right behind it, then asks a range-maximum
 * table whether any extension is seen at least as often. Words that lose are marked by their index
 * in the input, and the survivors are sorted by count and first position.
 */
#include "CandidateRanking.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <vector>

namespace kestrum {

namespace {

// Maximum over any index range in O(1) after O(n log n) set-up.
class RangeMax {
public:
    // Level k holds the maximum of every window of 2^k values, each made from two half-width
    // windows of the level before. Five values give levels of 5, 4 and 2 entries.
    explicit RangeMax(const std::vector<qint64>& values)
    {
        const std::size_t n = values.size();
        m_levels.push_back(values);
        for (std::size_t width = 2; width <= n; width *= 2) {
            const std::vector<qint64>& prev = m_levels.back();
            std::vector<qint64> level(n - width + 1);
            for (std::size_t i = 0; i < level.size(); ++i)
                level[i] = std::max(prev[i], prev[i + width / 2]);
            m_levels.push_back(std::move(level));
        }
    }
    // Maximum of [first, last), which must not be empty.
    qint64 max(std::size_t first, std::size_t last) const
    {
        const std::size_t length = last - first;
        // The widest power of two that fits. For length 5, k is 2: two windows of 4, one at each
        // end, cover the range, and their overlap does no harm to a maximum.
        const std::size_t k = std::size_t(std::bit_width(length) - 1);
        const std::vector<qint64>& level = m_levels[k];
        return std::max(level[first], level[last - (std::size_t(1) << k)]);
    }

private:
    std::vector<std::vector<qint64>> m_levels;
};

} // namespace

QStringList CandidateRanking::rank(const QList<Entry>& entries)
{
    const std::size_t n = std::size_t(entries.size());
    // Words that extend a word follow it directly in code-unit order.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return entries[qsizetype(a)].lemma < entries[qsizetype(b)].lemma; });
    std::vector<qint64> sortedCounts(n);
    for (std::size_t i = 0; i < n; ++i)
        sortedCounts[i] = entries[qsizetype(order[i])].stats.count;
    const RangeMax rangeMax(sortedCounts);

    std::vector<bool> dropped(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const QString& word = entries[qsizetype(order[i])].lemma;
        // The sort puts all words starting with this one in an unbroken run, so a binary search
        // finds its end.
        const auto end = std::partition_point(order.begin() + qsizetype(i) + 1, order.end(), [&](std::size_t e) {
            return entries[qsizetype(e)].lemma.startsWith(word);
        });
        const std::size_t last = std::size_t(end - order.begin());
        // With "test" seen 2 times, "testing" seen 2 times drops it and seen once does not.
        // Extensions that are dropped themselves still count here, which changes nothing: whatever
        // displaced them is longer still and at least as frequent.
        if (last > i + 1 && rangeMax.max(i + 1, last) >= entries[qsizetype(order[i])].stats.count)
            dropped[order[i]] = true;
    }

    std::vector<std::size_t> kept;
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!dropped[i])
            kept.push_back(i);
    }
    // Indices are still in input order here, so a stable sort leaves full ties in that order.
    std::stable_sort(kept.begin(), kept.end(), [&](std::size_t a, std::size_t b) {
        const Candidate& ca = entries[qsizetype(a)].stats;
        const Candidate& cb = entries[qsizetype(b)].stats;
        if (ca.count != cb.count)
            return ca.count > cb.count;
        return ca.firstIndex < cb.firstIndex;
    });

    QStringList result;
    result.reserve(qsizetype(kept.size()));
    for (std::size_t i : kept)
        result.append(entries[qsizetype(i)].lemma);
    return result;
}

} // namespace kestrum
