#include "MarkdownText.h"

#include "MarkdownInlineRenderer.h"
#include "MarkdownLine.h"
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

QFont sizedFont(const QFont& family, int pixelSize, QFont::Weight weight)
{
    QFont font = family;
    font.setPixelSize(qMax(1, pixelSize));
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}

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
    format.setLeftMargin(indent);
    format.setTextIndent(-indent);
    return format;
}

class BlockRenderer {
public:
    BlockRenderer(QTextDocument& document, qreal baseSize, const MarkdownStyle& style)
        : m_out(document), m_style(style), m_baseSize(fontPixelSize(baseSize)),
          m_baseFont(sizedFont(style.uiFont, m_baseSize, QFont::Normal)), m_lineBreak(fontOnly(m_baseFont))
    {
    }

    void line(QStringView text)
    {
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
    void heading(const MarkdownLine& line)
    {
        m_out.startLine(QTextBlockFormat(), m_lineBreak);
        // A heading gets a blank line above it, unless it opens the text or
        // one is there already.
        if (!m_out.isEmpty() && !m_out.endsWithBlankLine())
            m_out.insertLineBreak(m_lineBreak);
        const QFont font = sizedFont(m_style.uiFont, m_baseSize + headingSizeIncrease(line.level), QFont::Bold);
        MarkdownInlineRenderer::appendInline(m_out, line.content, font, m_style.label, m_style);
    }

    void marked(const MarkdownLine& line, const QString& marker, qreal indent, const QColor& contentColor)
    {
        m_out.startLine(hangingIndent(indent), m_lineBreak);
        QTextCharFormat markerFormat = fontOnly(m_baseFont);
        markerFormat.setForeground(m_style.secondaryLabel);
        m_out.append(marker, markerFormat);
        MarkdownInlineRenderer::appendInline(m_out, line.content, m_baseFont, contentColor, m_style);
    }

    void rule(const MarkdownLine& line)
    {
        m_out.startLine(QTextBlockFormat(), m_lineBreak);
        QTextCharFormat format;
        format.setForeground(m_style.tertiaryLabel);
        m_out.append(QString(line.ruleLength, QChar(ruleCharacter)), format);
    }

    void paragraph(const MarkdownLine& line)
    {
        m_out.startLine(QTextBlockFormat(), m_lineBreak);
        MarkdownInlineRenderer::appendInline(m_out, line.content, m_baseFont, m_style.label, m_style);
    }

    MarkdownWriter m_out;
    const MarkdownStyle& m_style;
    int m_baseSize;
    QFont m_baseFont;
    QTextCharFormat m_lineBreak;
};

} // namespace

int headingSizeIncrease(int level)
{
    static constexpr int increase[] = {6, 4, 2};
    return level >= 1 && level <= 3 ? increase[level - 1] : 0;
}

void render(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style)
{
    BlockRenderer renderer(document, baseSize, style);
    MarkdownLine::forEachLine(text, [&](QStringView line) { renderer.line(line); });
}

void renderInline(QTextDocument& document, const QString& text, qreal baseSize, const MarkdownStyle& style)
{
    MarkdownWriter out(document);
    const QFont baseFont = sizedFont(style.uiFont, fontPixelSize(baseSize), QFont::Normal);
    const QFont boldFont = MarkdownInlineRenderer::bold(baseFont);
    const QTextCharFormat lineBreak = fontOnly(baseFont);
    MarkdownLine::forEachLine(text, [&](QStringView line) {
        out.startLine(QTextBlockFormat(), lineBreak);
        if (const int level = MarkdownLine::headingLevel(line)) {
            MarkdownInlineRenderer::appendInlineCard(out, MarkdownLine::headingContent(line, level), baseFont,
                                                     style, boldFont);
            return;
        }
        MarkdownInlineRenderer::appendInlineCard(out, line, baseFont, style);
    });
}

} // namespace kestrum::MarkdownText
