#pragma once

#include <QStringView>

namespace kestrum {

// What one line of prompt Markdown is, by its first characters. Lines are
// judged one by one; nothing carries over from the line before.
struct MarkdownLine {
    enum class Kind { heading, bullet, rule, paragraph, quote };

    Kind kind = Kind::paragraph;
    // Heading level, 1 to 3; 0 for other lines.
    int level = 0;
    // The text shown after the line's marker (a view into the classified line);
    // empty for a rule.
    QStringView content;
    // Number of dashes a rule is drawn with.
    int ruleLength = 0;

    static MarkdownLine classify(QStringView line);

    // 1 to 3 when the line starts with that many "#" followed by a space or a
    // tab, else 0. Four or more "#", or none followed by a blank, is no heading.
    static int headingLevel(QStringView line);
    // A heading's text: the line after its "#" run, spaces and tabs trimmed.
    static QStringView headingContent(QStringView line, int level);

    static constexpr int maxRuleLength = 40;

    // Calls f(line) for every line of a text. "\r\n" and a lone "\r" end a
    // line like "\n". An empty text is one empty line; a text ending in a line
    // break has an empty last line.
    template <typename F>
    static void forEachLine(QStringView text, F&& f);
    // The same, with each line's terminator as written ("\n", "\r\n", "\r";
    // empty for the last line): f(line, terminator).
    template <typename F>
    static void forEachLineWithEnd(QStringView text, F&& f);
};

template <typename F>
void MarkdownLine::forEachLine(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        f(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    f(text.mid(start));
}

template <typename F>
void MarkdownLine::forEachLineWithEnd(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        const qsizetype lineEnd = i;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        f(text.mid(start, lineEnd - start), text.mid(lineEnd, i + 1 - lineEnd));
        start = i + 1;
    }
    f(text.mid(start), QStringView());
}

} // namespace kestrum
