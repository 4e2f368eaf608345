/*
 * Keeps a laid-out line of text between paints and lays it out again only when the text, the font
 * or the painter's layout direction differs from the last call. Colour is not part of that test,
 * since the painter's pen supplies it.
 */
#include "ShapedLine.h"

#include <QPainter>
#include <QTextOption>

namespace kestrum {

void ShapedLine::draw(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font)
{
    if (!m_laidOut || text != m_layout.text() || font != m_layout.font()
        || painter.layoutDirection() != m_layout.textOption().textDirection()) {
        // Without the cache the layout drops its glyphs after each use.
        m_layout.setCacheEnabled(true);
        m_layout.clearLayout();
        m_layout.setText(text);
        m_layout.setFont(font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(painter.layoutDirection());
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        QTextLine line = m_layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(0);
            m_ascent = line.ascent();
        }
        m_layout.endLayout();
        m_laidOut = true;
    }
    // The layout draws from its top, so baseline 20 with ascent 12 starts at 8.
    m_layout.draw(&painter, QPointF(origin.x(), origin.y() - m_ascent));
}

} // namespace kestrum
