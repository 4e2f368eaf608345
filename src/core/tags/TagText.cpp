/*
 * Tests UTF-16 strings for scripts and letters and measures them in grapheme clusters. The
 * Cyrillic and letter tests share anyScalar, which joins surrogate pairs; the Latin test reads
 * single code units, as its range lies far below the surrogates. These tests stop at the first
 * match, and an empty text has none.
 */
#include "TagText.h"

#include <QTextBoundaryFinder>

namespace kestrum {

namespace {

template <typename Pred>
bool anyScalar(QStringView text, Pred pred)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // Only a complete pair is joined; a lone surrogate reaches the predicate as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (pred(c))
            return true;
    }
    return false;
}

} // namespace

bool TagText::containsCyrillic(QStringView text)
{
    return anyScalar(text, [](char32_t c) { return isCyrillicLetter(c); });
}

bool TagText::containsLatin(QStringView text)
{
    for (QChar c : text) {
        if (isLatinLetter(c.unicode()))
            return true;
    }
    return false;
}

bool TagText::containsLetter(QStringView text)
{
    return anyScalar(text, [](char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); });
}

qsizetype TagText::graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    // Starting from 0, each call moves to the end of one cluster and -1 follows the last, so "abc"
    // gives 3.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool TagText::hasAtLeastGraphemes(QStringView text, qsizetype n)
{
    if (n <= 0)
        return true;
    if (text.size() < n)
        return false; // a cluster is at least one code unit
    bool simple = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x300 || c.unicode() == u'\r') { // marks, surrogates, complex scripts; CR LF is one cluster
            simple = false;
            break;
        }
    }
    // Here each code unit is a cluster of its own, and the size is already known to be at least n.
    if (simple)
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count >= n)
            return true;
    }
    return false;
}

} // namespace kestrum
