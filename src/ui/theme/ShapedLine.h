#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;
class QPointF;

namespace kestrum {

// One line of text shaped once and drawn at every paint: QPainter::drawText
// shapes its string again at each call, and a card's chips repaint with
// every change of the card.
class ShapedLine {
public:
    // Draws `text` in `font` with the painter's pen, its baseline starting at
    // `origin`, as QPainter::drawText(origin, text) draws it.
    void draw(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font);

private:
    QTextLayout m_layout;
    qreal m_ascent = 0;
    bool m_laidOut = false;
};

} // namespace kestrum
