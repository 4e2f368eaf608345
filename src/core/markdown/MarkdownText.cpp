/*
 * Turns Markdown text into document blocks, one source line at a time. render and renderEditable
 * share BlockRenderer, which classifies a line, opens its block through the writer and then
 * appends the marker and the inline runs; the editable variant also puts source marks on the same
 * output. renderInline recognises headings only and writes its runs through the card path. The
 * writer clears the document when it is built and restores the undo setting when it is destroyed,
 * so it has to live for the whole pass.
 */
#include "MarkdownText.h"

#include "MarkdownInlineRenderer.h"
#include "MarkdownLine.h"
#include "MarkdownSourceMarks.h"
#include "MarkdownWriter.h"
#include "TextStyle.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>

namespace kestrum::MarkdownText {

namespace {

const QString bulletMarker = QStringLiteral("\u2022  ");
const QString quoteMarker = QStringLiteral("\u275D ");
constexpr char16_t ruleCharacter = u'\u2014';
constexpr qreal bulletIndent = 16;
constexpr qreal quoteIndent = 14;

// The size has a floor of 1, because QFont does not accept a pixel size of zero or less. Weight
// and italic are set outright, so a styled family font does not carry its style into plain text.
QFont sizedFont(const QFont& family, int pixelSize, QFont::Weight weight)
{
    QFont font = family;
    font.setPixelSize(qMax(1, pixelSize));
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}

// FontPropertiesAll sets the properties the font leaves unspecified too, so the run does not pick
// them up from the document's default font.
QTextCharFormat fontOnly(const QFont& font)
{
    QTextCharFormat format;
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    return format;
}

// Wrapped lines of an item or quote start under its text, not under its marker.
QTextBlockFormat hangingIndent(qreal indent)
{
    QTextBlockFormat format;
    // The margin moves the whole paragraph in and the negative text indent pulls only its first
    // line back: with 16, the marker starts at 0 and wrapped lines at 16.
    format.setLeftMargin(indent);
    format.setTextIndent(-indent);
    return format;
}

// m_source and m_terminator are views of the line being drawn and are replaced by each line()
// call, so the caller's text must outlive that call. The two counters run on from line to line,
// which keeps ids distinct within one rendering.
class BlockRenderer {
public:
    BlockRenderer(QTextDocument& document, qreal baseSize, const MarkdownStyle& style, bool sourceMarks)
        : m_out(document), m_style(style), m_baseSize(fontPixelSize(baseSize)),
          m_baseFont(sizedFont(style.uiFont, m_baseSize, QFont::Normal)), m_lineBreak(fontOnly(m_baseFont)),
          m_sourceMarks(sourceMarks)
    {
    }

    void line(QStringView text, QStringView terminator = {})
    {
        // Set before the dispatch, because the handlers work out a marker's or heading's source
        // from m_source.
        m_source = text;
        m_terminator = terminator;
        const MarkdownLine line = MarkdownLine::classify(text);
        switch (line.kind) {
        case MarkdownLine::Kind::heading: heading(line); break;
        case MarkdownLine::Kind::bullet: marked(line, bulletMarker, bulletIndent, m_style.label); break;
        case MarkdownLine::Kind::rule: rule(line); break;
        case MarkdownLine::Kind::paragraph: paragraph(line); break;
        case MarkdownLine::Kind::quote: marked(line, quoteMarker, quoteIndent, m_style.secondaryLabel); break;
        }
    }

private:
    // The block format of the current source line, with its marks when asked for.
    QTextBlockFormat lineFormat(QTextBlockFormat format = QTextBlockFormat())
    {
        if (m_sourceMarks) {
            using namespace MarkdownSourceMarks;
            format.setProperty(lineId, ++m_lineCounter);
            // The test is for null, not for empty: only a null terminator leaves the block without
            // lineEnd.
            if (!m_terminator.isNull())
                format.setProperty(lineEnd, m_terminator.toString());
        }
        return format;
    }

    // A drawn run that stands for `source` in the text.
    QTextCharFormat standingFor(QTextCharFormat format, QStringView source, const QString& shown) const
    {
        if (m_sourceMarks) {
            format.setProperty(MarkdownSourceMarks::standsFor, source.toString());
            format.setProperty(MarkdownSourceMarks::shownAs, shown);
        }
        return format;
    }

    // One counter serves the whole rendering, so token ids carry on across lines instead of
    // starting again in each.
    int* tokenCounter() { return m_sourceMarks ? &m_tokenCounter : nullptr; }

    void heading(const MarkdownLine& line)
    {
        QTextBlockFormat format = lineFormat();
        if (m_sourceMarks) {
            // The heading's text is trimmed: what it lost on either side goes
            // with the line, to be written back as it was.
            using namespace MarkdownSourceMarks;
            // Subtracting the data pointers relies on the content being a view into m_source.
            // Empty content has no usable position, so it counts as starting at the end and the
            // whole line becomes the prefix. For "## Plan " with the content "Plan", the prefix is
            // "## " and the suffix is " ".
            const qsizetype contentStart = line.content.isEmpty() ? m_source.size()
                                                                  : line.content.data() - m_source.data();
            const qsizetype contentEnd = contentStart + line.content.size();
            format.setProperty(headingLevel, line.level);
            format.setProperty(linePrefix, m_source.left(contentStart).toString());
            format.setProperty(lineSuffix, m_source.mid(contentEnd).toString());
        }
        // This comes before the test below because endsWithBlankLine counts the break it writes.
        // After "a" and an empty line the last two characters are both breaks and no blank is
        // drawn; after "a" alone they are 'a' and a break, so one is.
        m_out.startLine(format, m_lineBreak);
        // A heading gets a blank line above it, unless it opens the text or
        // one is there already. That line is not in the text: it is marked
        // so, and the heading moves to the paragraph after it.
        if (!m_out.isEmpty() && !m_out.endsWithBlankLine()) {
            QTextBlockFormat blank;
            if (m_sourceMarks) {
                // The heading took its id in lineFormat already, so the blank above it has the
                // higher number. Ids are distinct but do not follow document order.
                blank.setProperty(MarkdownSourceMarks::lineId, ++m_lineCounter);
                blank.setProperty(MarkdownSourceMarks::syntheticLine, true);
            }
            // Replaces the format instead of merging into it, so none of the heading's marks stay
            // on the blank block.
            m_out.setBlockFormat(blank);
            m_out.insertLineBreak(format, m_lineBreak);
        }
        const QFont font = sizedFont(m_style.uiFont, m_baseSize + headingSizeIncrease(line.level), QFont::Bold);
        MarkdownInlineRenderer::appendInline(m_out, line.content, font, m_style.label, m_style, tokenCounter());
    }

    void marked(const MarkdownLine& line, const QString& marker, qreal indent, const QColor& contentColor)
    {
        m_out.startLine(lineFormat(hangingIndent(indent)), m_lineBreak);
        QTextCharFormat markerFormat = fontOnly(m_baseFont);
        markerFormat.setForeground(m_style.secondaryLabel);
        // Holds only while the content runs to the end of the line: "- milk" has 6 characters and
        // its content 4, which leaves "- " as the marker's source.
        const qsizetype contentStart = m_source.size() - line.content.size();
        m_out.append(marker, standingFor(markerFormat, m_source.left(contentStart), marker));
        MarkdownInlineRenderer::appendInline(m_out, line.content, m_baseFont, contentColor, m_style, tokenCounter());
    }

    void rule(const MarkdownLine& line)
    {
        m_out.startLine(lineFormat(), m_lineBreak);
        QTextCharFormat format;
        format.setForeground(m_style.tertiaryLabel);
        const QString shown(line.ruleLength, QChar(ruleCharacter));
        // The whole source line goes into standsFor, since the drawn dashes carry nothing of it
        // but a length.
        m_out.append(shown, standingFor(format, m_source, shown));
    }

    void paragraph(const MarkdownLine& line)
    {
        m_out.startLine(lineFormat(), m_lineBreak);
        MarkdownInlineRenderer::appendInline(m_out, line.content, m_baseFont, m_style.label, m_style,
                                             tokenCounter());
    }

    MarkdownWriter m_out;
    const MarkdownStyle& m_style;
    // The order of declaration matters: m_baseFont is built from m_baseSize and m_lineBreak from
    // m_baseFont, and members are initialised in the order they are declared.
    int m_baseSize;
    QFont m_baseFont;
    QTextCharFormat m_lineBreak;
    bool m_sourceMarks;
    QStringView m_source;
    QStringView m_terminator;
    int m_lineCounter = 0;
    int m_tokenCounter = 0;
};

} // namespace

// A base size of 13 gives headings of 19, 17 and 15 pixels. A level outside 1 to 3 adds nothing,
// and the range test keeps it from indexing past the table.
int headingSizeIncrease(int level)
{
    static constexpr int increase[] = {6, 4, 2};
    return level >= 1 && level <= 3 ? increase[level - 1] : 0;
}

void render(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style)
{
    BlockRenderer renderer(document, baseSize, style, false);
    MarkdownLine::forEachLine(text, [&](QStringView line) { renderer.line(line); });
}

void renderEditable(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style)
{
    BlockRenderer renderer(document, baseSize, style, true);
    MarkdownLine::forEachLineWithEnd(text, [&](QStringView line, QStringView end) { renderer.line(line, end); });
}

void renderInline(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style)
{
    MarkdownWriter out(document);
    const QFont baseFont = sizedFont(style.uiFont, fontPixelSize(baseSize), QFont::Normal);
    const QFont boldFont = MarkdownInlineRenderer::bold(baseFont);
    const QTextCharFormat lineBreak = fontOnly(baseFont);
    MarkdownLine::forEachLine(text, [&](QStringView line) {
        out.startLine(QTextBlockFormat(), lineBreak);
        // A "- " or ">" line is not recognised here and keeps its marker. The return below keeps a
        // heading from being appended a second time as a plain line.
        if (const int level = MarkdownLine::headingLevel(line)) {
            MarkdownInlineRenderer::appendInlineCard(out, MarkdownLine::headingContent(line, level), baseFont,
                                                     style, boldFont);
            return;
        }
        MarkdownInlineRenderer::appendInlineCard(out, line, baseFont, style);
    });
}

} // namespace kestrum::MarkdownText
