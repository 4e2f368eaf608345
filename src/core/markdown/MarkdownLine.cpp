/*
 * Sorts a single line into a kind by testing its prefixes in a fixed order: heading, bullet, then
 * rule or paragraph, with quote left over. The content is a view into the caller's text, so that
 * text must outlive the result.
 */
#include "MarkdownLine.h"

#include <algorithm>

namespace kestrum {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool startsWith(QStringView line, QStringView prefix)
{
    return line.startsWith(prefix);
}

} // namespace

int MarkdownLine::headingLevel(QStringView line)
{
    qsizetype run = 0;
    while (run < line.size() && line[run] == u'#')
        ++run;
    // A "#" run that ends the line is refused as well: "##" alone is a paragraph, "## " an empty
    // heading.
    if (run < 1 || run > 3 || run >= line.size() || !isBlank(line[run]))
        return 0;
    return int(run);
}

QStringView MarkdownLine::headingContent(QStringView line, int level)
{
    QStringView content = line.mid(level);
    qsizetype begin = 0;
    qsizetype end = content.size();
    while (begin < end && isBlank(content[begin]))
        ++begin;
    // Stopping at `begin` leaves an empty view when the heading holds only blanks.
    while (end > begin && isBlank(content[end - 1]))
        --end;
    return content.mid(begin, end - begin);
}

MarkdownLine MarkdownLine::classify(QStringView line)
{
    MarkdownLine result;
    if (const int level = headingLevel(line)) {
        result.kind = Kind::heading;
        result.level = level;
        result.content = headingContent(line, level);
        return result;
    }
    if (startsWith(line, u"- ") || startsWith(line, u"* ")) {
        result.kind = Kind::bullet;
        result.content = line.mid(2);
        return result;
    }
    if (!startsWith(line, u">")) {
        const bool onlyHyphens = std::all_of(line.begin(), line.end(), [](QChar c) { return c == u'-'; });
        // all_of is true for an empty line, so the length check is what makes that a paragraph.
        if (onlyHyphens && line.size() >= 3) {
            result.kind = Kind::rule;
            result.ruleLength = int(std::min<qsizetype>(line.size(), maxRuleLength));
            return result;
        }
        result.kind = Kind::paragraph;
        result.content = line;
        return result;
    }
    result.kind = Kind::quote;
    if (line.size() == 1)
        result.content = QStringView();
    else if (startsWith(line, u"> "))
        result.content = line.mid(2);
    else
        result.content = line.mid(1);
    // Only one space is dropped after ">", so ">  a" keeps " a".
    return result;
}

} // namespace kestrum
