/*
 * Turns one line of text into formatted runs appended to a MarkdownWriter. Both entry points pass
 * the line to forEachRun, which takes marks from an InlineMarkScanner and calls one callback for
 * text between marks and another for a mark's content, in source order. The two variants differ in
 * the formats their callbacks build. The markers themselves are not appended, so the properties
 * put on a token are what attributedToMarkdown later writes them from.
 */
#include "MarkdownInlineRenderer.h"

#include "InlineMarkScanner.h"
#include "MarkdownSourceMarks.h"
#include "MarkdownStyle.h"
#include "MarkdownWriter.h"

#include <QTextCharFormat>

namespace kestrum {

namespace {

// Sets no foreground, which leaves the colour to whatever draws the text. FontPropertiesAll copies
// every font property, also those the font never had set explicitly.
QTextCharFormat fontOnly(const QFont& font)
{
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    return format;
}

QTextCharFormat withColor(const QFont& font, const QColor& color)
{
    QTextCharFormat format = fontOnly(font);
    format.setForeground(color);
    return format;
}

// Splits a line at its marks: plain runs go to `plain`, tokens to `styled`.
template <typename Plain, typename Styled>
void forEachRun(QStringView text, Plain&& plain, Styled&& styled)
{
    InlineMarkScanner scanner(text);
    qsizetype cursor = 0;
    while (std::optional<InlineMark> mark = scanner.next()) {
        // Skips the gap when two marks touch or a mark opens the line, so `plain` never gets an
        // empty run: "a*b*" gives plain "a", then styled "b", and nothing after it.
        if (mark->start > cursor)
            plain(text.mid(cursor, mark->start - cursor));
        styled(*mark, text.mid(mark->innerStart, mark->innerLength));
        cursor = mark->end();
    }
    if (cursor < text.size())
        plain(text.mid(cursor));
}

} // namespace

QFont MarkdownInlineRenderer::bold(const QFont& font)
{
    QFont result = font;
    result.setWeight(QFont::Bold);
    return result;
}

QFont MarkdownInlineRenderer::italic(const QFont& font)
{
    QFont result = font;
    result.setItalic(true);
    return result;
}

QFont MarkdownInlineRenderer::monospaced(const MarkdownStyle& style, int pixelSize)
{
    QFont font = style.monospacedFont;
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // QFont takes only sizes above zero. A font sized in points reports a pixelSize() of -1, which
    // would end up as 1 here, so callers need fonts sized in pixels.
    font.setPixelSize(qMax(1, pixelSize));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

void MarkdownInlineRenderer::appendInline(MarkdownWriter& out, QStringView text, const QFont& font,
                                          const QColor& color, const MarkdownStyle& style, int* tokenCounter)
{
    const QTextCharFormat plainFormat = withColor(font, color);
    forEachRun(
        text, [&](QStringView run) { out.append(run, plainFormat); },
        [&](const InlineMark& mark, QStringView inner) {
            // Each token gets its own id, so neighbouring tokens of the same
            // style stay apart and are written back with their own markers.
            const auto marked = [&](QTextCharFormat format) {
                if (tokenCounter) {
                    using namespace MarkdownSourceMarks;
                    const qsizetype innerEnd = mark.innerStart + mark.innerLength;
                    // Incremented before use, so the counter holds the last id given out. Sharing
                    // one counter across the lines of a document keeps ids distinct; they must
                    // also stay clear of -1 to -3, the keys attributedToMarkdown uses for styles
                    // the user added.
                    format.setProperty(tokenId, ++*tokenCounter);
                    format.setProperty(tokenKind, int(mark.kind));
                    format.setProperty(tokenOpen, text.mid(mark.start, mark.innerStart - mark.start).toString());
                    // For "~~ab~~" at 0 the content ends at 4, so the closing marker is the 2
                    // characters from 4 to 6.
                    format.setProperty(tokenClose, text.mid(innerEnd, mark.end() - innerEnd).toString());
                }
                return format;
            };
            switch (mark.kind) {
            case InlineMarkKind::bold:
                out.append(inner, marked(withColor(bold(font), color)));
                break;
            case InlineMarkKind::strikethrough: {
                // The line is drawn in the text's colour, which is `color` here.
                QTextCharFormat format = plainFormat;
                format.setFontStrikeOut(true);
                out.append(inner, marked(format));
                break;
            }
            case InlineMarkKind::code: {
                QTextCharFormat format = withColor(monospaced(style, font.pixelSize() - 1), color);
                format.setBackground(style.codeBackground());
                out.append(inner, marked(format));
                break;
            }
            case InlineMarkKind::italic:
                out.append(inner, marked(withColor(italic(font), color)));
                break;
            }
        });
}

void MarkdownInlineRenderer::appendInlineCard(MarkdownWriter& out, QStringView text, const QFont& baseFont,
                                              const MarkdownStyle& style, const std::optional<QFont>& fontOverride)
{
    // An override hides the font passed in, so bold, italic and code then look just like plain
    // text, code losing its fixed pitch too.
    auto format = [&](const QFont& font) { return fontOnly(fontOverride ? *fontOverride : font); };
    const QTextCharFormat plainFormat = format(baseFont);
    forEachRun(
        text, [&](QStringView run) { out.append(run, plainFormat); },
        [&](const InlineMark& mark, QStringView inner) {
            switch (mark.kind) {
            case InlineMarkKind::bold:
                out.append(inner, format(bold(baseFont)));
                break;
            case InlineMarkKind::strikethrough: {
                QTextCharFormat struck = plainFormat;
                // Set on the finished format, after the font has written its own strike-out value,
                // which is why it survives `fontOverride`.
                struck.setFontStrikeOut(true);
                out.append(inner, struck);
                break;
            }
            case InlineMarkKind::code:
                out.append(inner, format(monospaced(style, baseFont.pixelSize())));
                break;
            case InlineMarkKind::italic:
                out.append(inner, format(italic(baseFont)));
                break;
            }
        });
}

} // namespace kestrum
