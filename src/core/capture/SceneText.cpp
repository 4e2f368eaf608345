/*
 * Breaks text into lines, trims them and sorts out the ones that say little. meaningfulLines()
 * drives most of the rest: it splits, trims each piece and then tests it by length, by the shared
 * patterns and by the letters or digits it holds, and firstMeaningfulLine() takes the head of that
 * list. trimmed() works separately and shortens one text to a limit counted in grapheme clusters.
 * The shared state is the three patterns, each built on the first call of its accessor.
 */
#include "SceneText.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace kestrum {

const ScreenTextPattern& SceneText::timePattern()
{
    static const ScreenTextPattern pattern(QStringLiteral("[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?"));
    return pattern;
}

const ScreenTextPattern& SceneText::addressPattern()
{
    // At least one dot between two labels is required, so "localhost" does not match while
    // "docs.example.org" does. Labels may be digits alone, so "2.5" matches too.
    static const ScreenTextPattern pattern(QStringLiteral(
        "(?:https?://)?(?:www\\.)?[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)+"));
    return pattern;
}

const ScreenTextPattern& SceneText::letterPattern()
{
    static const ScreenTextPattern pattern(QString::fromUtf8("[a-zA-Zа-яА-ЯёЁ]"),
                                           ScreenTextPattern::Case::Sensitive);
    return pattern;
}

bool SceneText::isWhitespace(char32_t c)
{
    // The category test covers the no-break space U+00A0 and the ideographic space U+3000 as well
    // as the plain one. Tab is a control character in Unicode and has to be named.
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool SceneText::isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

int SceneText::graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Each call moves to the end of the next cluster and gives -1 after the last, so "e" followed
    // by U+0301 counts as one.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString SceneText::graphemePrefix(const QString& text, int n)
{
    if (n <= 0)
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < n) {
        const qsizetype next = finder.toNextBoundary();
        // Fewer than n clusters: the whole text is the prefix.
        if (next == -1)
            return text;
        end = next;
        ++taken;
    }
    return text.left(end);
}

namespace {

template <typename Pred>
QString trimBy(const QString& text, Pred isTrimmed)
{
    // Work on code points so that characters outside the BMP are judged whole.
    const QList<uint> ucs4 = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = ucs4.size();
    while (first < last && isTrimmed(static_cast<char32_t>(ucs4[first])))
        ++first;
    // Testing against first stops this loop when everything was trimmed; the range is then empty
    // and so is the result.
    while (last > first && isTrimmed(static_cast<char32_t>(ucs4[last - 1])))
        --last;
    if (first == 0 && last == ucs4.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()) + first, last - first);
}

} // namespace

QString SceneText::trimWhitespace(const QString& text)
{
    return trimBy(text, [](char32_t c) { return isWhitespace(c); });
}

QString SceneText::trimWhitespaceAndNewlines(const QString& text)
{
    return trimBy(text, [](char32_t c) { return isWhitespace(c) || isNewline(c); });
}

QStringList SceneText::splitLines(const QString& text)
{
    // Every newline character is in the BMP, so splitting by UTF-16 unit is exact.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text.at(i).unicode())) {
            lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The piece after the last newline is added even when empty: "a\n" gives "a" and "", and empty
    // text gives one empty line.
    lines << text.mid(start);
    return lines;
}

QStringList SceneText::nonEmptyLines(const QString& text)
{
    QStringList result;
    for (const QString& line : splitLines(text)) {
        const QString t = trimWhitespace(line);
        if (!t.isEmpty())
            result << t;
    }
    return result;
}

bool SceneText::containsDecimalDigit(const QString& text)
{
    for (const uint c : text.toUcs4()) {
        if (u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER)
            return true;
    }
    return false;
}

QStringList SceneText::meaningfulLines(const QString& text)
{
    QStringList result;
    for (const QString& line : splitLines(text)) {
        const QString kept = trimWhitespace(line);
        const QString tested = trimWhitespaceAndNewlines(kept);
        if (graphemeCount(tested) < 2)
            continue;
        // Both searches are unanchored, so "Meeting at 9:41" is dropped as well as a bare "9:41".
        if (timePattern().hasMatch(tested) || addressPattern().hasMatch(tested))
            continue;
        // The letters are Latin and Russian, the digits those of any script. A line made only of
        // other letters is dropped.
        if (!letterPattern().hasMatch(tested) && !containsDecimalDigit(tested))
            continue;
        result << kept;
    }
    return result;
}

std::optional<QString> SceneText::firstMeaningfulLine(const QString& text)
{
    const QStringList lines = meaningfulLines(text);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.first();
}

std::optional<QString> SceneText::trimmed(const std::optional<QString>& text, int maxLength)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (graphemeCount(*text) <= maxLength)
        return text;
    QString prefix = graphemePrefix(*text, maxLength);
    // With a limit of 10, "open the file now" has the prefix "open the f"; its last space is at 8,
    // giving "open the…". Without a space the prefix stays whole, and the ellipsis makes the
    // result one character longer than maxLength.
    const qsizetype lastSpace = prefix.lastIndexOf(QChar(u' '));
    if (lastSpace >= 0)
        prefix.truncate(lastSpace);
    return prefix + QChar(0x2026);
}

} // namespace kestrum
