/*
 * Lays out a box's text once, in the constructor, by stacking wrapped lines and adding up their
 * heights. Measuring and drawing then reuse that one layout.
 */
#include "TextBoxLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace kestrum {

namespace {

// QTextLayout breaks a line only at U+2028 and U+2029; the box's own line
// breaks ("\n" from Shift-Return, or pasted "\r\n" and "\r") become U+2028.
QString withLineSeparators(QString text)
{
    // Pairs go first: taken character by character, "\r\n" would become two separators and leave
    // an empty line between.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    }
    return text;
}

} // namespace

TextBoxLayout::TextBoxLayout(const QString& text, const QFont& font, qreal width, QPaintDevice* device)
    : m_layout(std::make_unique<QTextLayout>(withLineSeparators(text), font, device))
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    // Keeps the finished layout data, so repeated draws need not shape the text again.
    m_layout->setCacheEnabled(true);
    qreal y = 0;
    m_layout->beginLayout();
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    // Without any line height, one line of the font stands in.
    if (y <= 0)
        y = QFontMetricsF(font, device).height();
    m_size = QSizeF(width, y);
}

qsizetype TextBoxLayout::lineCount() const
{
    return m_layout->lineCount();
}

void TextBoxLayout::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    m_layout->draw(&painter, topLeft);
    painter.restore();
}

} // namespace kestrum
