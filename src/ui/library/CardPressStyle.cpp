/*
 * Applies the pressed look to a painter, which stays scaled for the caller.
 */
#include "CardPressStyle.h"

#include <QPainter>

namespace kestrum {

void CardPressStyle::begin(QPainter& painter, const QRectF& rect, const QPainterPath& shape, qreal amount) const
{
    if (amount <= 0)
        return;
    QColor wash = pressColor;
    wash.setAlphaF(float(wash.alphaF() * 0.1 * amount));
    // Filled before the scaling, so the wash keeps its full size.
    painter.fillPath(shape, wash);
    const qreal scale = 1.0 - (1.0 - pressedScale) * amount;
    // Scaling about the centre; an amount of 0.5 gives 0.99.
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
}

} // namespace kestrum
