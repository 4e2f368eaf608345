/*
 * Walks a text from left to right and tries to match a mark at each position. After a match next()
 * resumes at the mark's end, otherwise one character further on. Only next() moves the position;
 * matchAt and scanTo just read the text, so a scanner serves a single pass.
 */
#include "InlineMarkScanner.h"

namespace kestrum {

std::optional<InlineMark> InlineMarkScanner::next()
{
    const qsizetype n = m_text.size();
    for (qsizetype i = m_pos; i < n; ++i) {
        if (std::optional<InlineMark> mark = matchAt(i)) {
            m_pos = mark->end();
            return mark;
        }
    }
    m_pos = n;
    return std::nullopt;
}

qsizetype InlineMarkScanner::scanTo(qsizetype from, char16_t delimiter) const
{
    const qsizetype n = m_text.size();
    qsizetype j = from;
    while (j < n) {
        const char16_t c = m_text[j].unicode();
        if (c == delimiter || c == u'\n')
            break;
        ++j;
    }
    return j;
}

std::optional<InlineMark> InlineMarkScanner::matchAt(qsizetype i) const
{
    const qsizetype n = m_text.size();
    const char16_t c = m_text[i].unicode();
    auto at = [&](qsizetype k, char16_t expected) { return k < n && m_text[k].unicode() == expected; };

    // A run of one or more content characters between two delimiter pairs
    // (doubled delimiters for bold and strikethrough).
    auto paired = [&](InlineMarkKind kind, char16_t d, qsizetype width) -> std::optional<InlineMark> {
        for (qsizetype k = 0; k < width; ++k) {
            if (!at(i + k, d))
                return std::nullopt;
        }
        const qsizetype innerStart = i + width;
        const qsizetype j = scanTo(innerStart, d);
        if (j == innerStart)
            return std::nullopt;
        // scanTo also stops at a line break, a lone delimiter or the end, so the closing pair is
        // checked here: "**a*b**" is not bold, and the scan goes on to find the italic "*a*" at 1.
        for (qsizetype k = 0; k < width; ++k) {
            if (!at(j + k, d))
                return std::nullopt;
        }
        // For "**ab**" at 0, j is 4: length 4 + 2 - 0 = 6, content at 2 with length 2.
        return InlineMark{kind, i, j + width - i, innerStart, j - innerStart};
    };

    switch (c) {
    case u'*':
        if (auto bold = paired(InlineMarkKind::bold, u'*', 2))
            return bold;
        return paired(InlineMarkKind::italic, u'*', 1);
    case u'~':
        return paired(InlineMarkKind::strikethrough, u'~', 2);
    case u'`':
        return paired(InlineMarkKind::code, u'`', 1);
    default:
        return std::nullopt;
    }
}

} // namespace kestrum
