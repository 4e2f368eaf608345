#pragma once

#include "LibraryQuery.h"

#include <QList>
#include <QString>
#include <vector>

namespace kestrum {

// LibraryQuery::displayed with memory: the selected, filtered and sorted list
// does not depend on the search text, so a keystroke only filters it; a
// query that extends the previous one filters the previous matches; and every
// record's search forms sit in one buffer, scanned with one prepared matcher.
// The answer is always the one LibraryQuery::displayed gives.
//
// invalidate() whenever the records or the search texts change.
class LibraryListCache {
public:
    void invalidate();
    QList<qsizetype> displayed(const QList<LibraryRecord>& records, const LibraryQueryState& state,
                               const LibrarySearchTexts& texts);

    // Whether `a` and `b` select, filter and sort alike (search text and
    // meaning results aside).
    static bool sameBase(const LibraryQueryState& a, const LibraryQueryState& b);

private:
    void buildHaystack(const QList<LibraryRecord>& records, const LibrarySearchTexts& texts);

    bool m_baseValid = false;
    LibraryQueryState m_baseState;
    QList<qsizetype> m_base; // sorted, no search applied

    bool m_haystackValid = false;
    QString m_haystack;
    std::vector<std::pair<qsizetype, qsizetype>> m_slices; // by record position: start, length

    bool m_searchValid = false;
    QString m_lastQuery; // search form
    QList<qsizetype> m_lastMatches; // word matches, in m_base order
};

} // namespace kestrum
