/*
 * Checks the order and the prefix rule of CandidateRanking::rank, first on small hand-made lists
 * and then on random ones. For the random lists, naiveRank works out the expected answer by
 * comparing every pair of entries, so the two must agree on both what is dropped and how the rest
 * is sorted.
 */
#include "core/tags/CandidateRanking.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

using Entry = CandidateRanking::Entry;

Entry e(const char* word, qint64 count, qint64 first)
{
    return Entry{QString::fromUtf8(word), {count, first}};
}

// The rule as stated, compared pair by pair.
QStringList naiveRank(const QList<Entry>& entries)
{
    QList<Entry> kept;
    for (const Entry& f : entries) {
        // An entry falls to a longer word that starts with it and is at least as frequent. The
        // test for a different lemma is needed because a word is a prefix of itself with an equal
        // count and would otherwise drop itself. The inner loop runs over entries, not kept, so a
        // word that is dropped can still drop a shorter one.
        bool drop = false;
        for (const Entry& g : entries)
            drop = drop || (g.lemma != f.lemma && g.lemma.startsWith(f.lemma) && g.stats.count >= f.stats.count);
        if (!drop)
            kept.append(f);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
        return a.stats.count != b.stats.count ? a.stats.count > b.stats.count : a.stats.firstIndex < b.stats.firstIndex;
    });
    QStringList out;
    for (const Entry& k : kept)
        out.append(k.lemma);
    return out;
}

} // namespace

TEST(CandidateRanking, CountThenFirstAppearance)
{
    // beta leads by count although it appears last; alpha and gamma tie at 2, so first index 0
    // goes before 1.
    EXPECT_EQ(CandidateRanking::rank({e("alpha", 2, 0), e("beta", 3, 5), e("gamma", 2, 1), e("delta", 1, 2)}),
              QStringList({"beta", "alpha", "gamma", "delta"}));
}

TEST(CandidateRanking, PrefixRule)
{
    // Equal counts: the shorter word gives way.
    EXPECT_EQ(CandidateRanking::rank({e("design", 1, 0), e("designer", 1, 1)}), QStringList({"designer"}));
    // The shorter word is strictly more frequent: both stay.
    EXPECT_EQ(CandidateRanking::rank({e("design", 2, 0), e("designer", 1, 1)}), QStringList({"design", "designer"}));
    // Compared against the whole list: "de" loses to "design" even though
    // "design" itself loses to "designer".
    EXPECT_EQ(CandidateRanking::rank({e("des", 1, 0), e("design", 1, 1), e("designer", 1, 2)}),
              QStringList({"designer"}));
    // Only real prefixes count.
    EXPECT_EQ(CandidateRanking::rank({e("sign", 1, 0), e("design", 1, 1)}), QStringList({"sign", "design"}));
    // A later, more frequent extension.
    EXPECT_EQ(CandidateRanking::rank({e("код", 1, 0), e("кодинг", 3, 4), e("книга", 2, 1)}),
              QStringList({"кодинг", "книга"}));
    EXPECT_TRUE(CandidateRanking::rank({}).isEmpty());
}

TEST(CandidateRanking, AgreesWithThePairwiseRuleOnRandomInput)
{
    // The fixed seed gives the same lists on every run, so a reported round can be repeated.
    QRandomGenerator rng(42);
    // Three letters and lengths of 1 to 5 make prefixes frequent, and counts of 1 to 4 make ties
    // frequent.
    const QString letters = QStringLiteral("abc");
    for (int round = 0; round < 200; ++round) {
        QList<Entry> entries;
        QSet<QString> used;
        const int n = int(rng.bounded(1, 30));
        for (int i = 0; i < n; ++i) {
            QString word;
            const int len = int(rng.bounded(1, 6));
            for (int k = 0; k < len; ++k)
                word.append(letters[int(rng.bounded(letters.size()))]);
            // Each lemma enters once, since the pairwise rule never weighs two entries of the same
            // word against each other. A skipped word leaves a hole in the first indexes, which
            // stay unique and rising.
            if (used.contains(word))
                continue;
            used.insert(word);
            entries.append(Entry{word, {qint64(rng.bounded(1, 5)), qint64(i)}});
        }
        ASSERT_EQ(CandidateRanking::rank(entries), naiveRank(entries)) << "round " << round;
    }
}
