#pragma once
// How much of a text a reading got right: one minus the edit distance over
// the expected length, after runs of white space become one space and table
// rules read as bars are dropped (layout is not the reader's business).

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <vector>

namespace kestrum::test {

inline QString normalisedReading(QString text)
{
    text.remove(QChar(u'|'));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

inline qsizetype editDistance(const QString& a, const QString& b)
{
    std::vector<qsizetype> previous(size_t(b.size()) + 1), current(size_t(b.size()) + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype substitution = previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[size_t(j)] = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[size_t(b.size())];
}

inline double characterAccuracy(const QString& expected, const QString& read)
{
    const QString e = normalisedReading(expected);
    return 1.0 - double(editDistance(e, normalisedReading(read))) / double(std::max<qsizetype>(e.size(), 1));
}

} // namespace kestrum::test
