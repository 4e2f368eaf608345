/*
 * Derives a short title from a text with plain string steps. generateTitle() takes the first line
 * that is not blank, caps it, strips leading marks, cuts at the first sentence end and hands what
 * is still too long to shortenAtWords(). The cap keeps the later steps cheap, however long the
 * line is.
 */
#include "NLPService.h"

#include "BoundedRegex.h"
#include "Graphemes.h"

#include <QStringList>

namespace kestrum {

namespace {

// Only the start of a line can reach the title; the cap is far above it.
constexpr qsizetype maxLineLength = 4096;

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimSpacesAndTabs(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isSpaceOrTab(s.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

QString firstNonBlankLine(const QString& text)
{
    qsizetype start = 0;
    // Goes one step past the last character so that a final line without a newline is tested too;
    // the size check comes first and keeps at() in range.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isNewline(text.at(i))) {
            const QString line = text.mid(start, i - start);
            if (!trimSpacesAndTabs(line).isEmpty())
                return line;
            start = i + 1;
        }
    }
    return QString();
}

const BoundedRegex& leadingMarks()
{
    static const BoundedRegex regex(QStringLiteral("^[\\s#>*\\-]+"));
    return regex;
}

const BoundedRegex& sentenceEnd()
{
    static const BoundedRegex regex(QStringLiteral("[.!?](\\s|$)"));
    return regex;
}

QString shortenAtWords(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString taken;
    for (const QString& word : words) {
        const QString candidate = taken.isEmpty() ? word : taken + QLatin1Char(' ') + word;
        if (Graphemes::count(candidate) > NLPService::maxTitleLength)
            break;
        taken = candidate;
    }
    // The first word alone is over the limit, so it is cut inside, between graphemes. The ellipsis
    // comes on top of the 42 in both cases.
    if (taken.isEmpty())
        return Graphemes::left(line, NLPService::maxTitleLength) + QChar(0x2026);
    return taken + QChar(0x2026);
}

} // namespace

QString NLPService::generateTitle(const QString& text)
{
    QString line = firstNonBlankLine(text).left(maxLineLength);
    // The cap counts code units and may fall inside a surrogate pair; the half left at the end is
    // dropped.
    if (line.size() == maxLineLength && line.back().isHighSurrogate())
        line.chop(1);

    if (const auto marks = leadingMarks().firstMatch(line); marks && marks->start == 0)
        line.remove(0, marks->end);
    line = trimSpacesAndTabs(line);

    if (const auto end = sentenceEnd().firstMatch(line)) {
        // The cut is before the mark: "Fix it. Then test" gives "Fix it". For "! Note" nothing
        // stands before the mark, and the whole line is kept.
        const QString sentence = trimSpacesAndTabs(line.left(end->start));
        if (!sentence.isEmpty())
            line = sentence;
    }

    if (Graphemes::count(line) <= maxTitleLength)
        return line;
    return shortenAtWords(line);
}

} // namespace kestrum
