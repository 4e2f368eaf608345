#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrum {

// Orders the words accepted from one text into ranked tag candidates.
class CandidateRanking {
public:
    struct Candidate {
        qint64 count = 0;      // accepted tokens that produced the word
        qint64 firstIndex = 0; // position of the first such token among all words
    };
    struct Entry {
        QString lemma;
        Candidate stats;
    };

    // Prefix rule, then the order. A word gives way to a longer word that
    // starts with it and is seen at least as often; the rest is sorted by
    // count (higher first), then by first appearance.
    // O(n log n) in the number of distinct words.
    static QStringList rank(const QList<Entry>& entries);
};

} // namespace kestrum
