#pragma once

#include <QStringView>
#include <optional>

namespace kestrum {

enum class InlineMarkKind { bold, strikethrough, code, italic };

// One inline mark: where its whole token lies in the scanned text (UTF-16
// offsets, markers included) and where its content lies.
struct InlineMark {
    InlineMarkKind kind;
    qsizetype start;
    qsizetype length;
    qsizetype innerStart;
    qsizetype innerLength;

    qsizetype end() const { return start + length; }
};

// Finds the inline marks of a text, left to right and without overlap. The
// grammar is the alternation
//   \*\*[^*\n]+\*\*  |  ~~[^~\n]+~~  |  `[^`\n]+`  |  \*[^*\n]+\*
// with leftmost-first matching, the first alternative winning at a position.
// Written by hand rather than with a regular expression: it runs in linear
// time, allocates nothing and accepts text that is not valid UTF-16.
class InlineMarkScanner {
public:
    explicit InlineMarkScanner(QStringView text) : m_text(text) {}

    // The next mark at or after the end of the previous one; none at the end.
    std::optional<InlineMark> next();

private:
    std::optional<InlineMark> matchAt(qsizetype i) const;
    // First index from `from` holding `delimiter` or a line break, else the text's length.
    qsizetype scanTo(qsizetype from, char16_t delimiter) const;

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace kestrum
