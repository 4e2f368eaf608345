#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace kestrum {

// The soft shadow under a rounded rectangle (cards, tiles). Drawn from a
// small blurred corner piece stretched along the sides, so its cost does not
// grow with the rectangle; the pieces are cached per radius, blur and colour.
class RoundedShadow {
public:
    RoundedShadow() = delete;

    // How far beyond the rectangle a shadow of this blur reaches (before its offset).
    static int spread(qreal blur);

    static void paint(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, const QPointF& offset,
                      const QColor& color);
};

} // namespace kestrum
