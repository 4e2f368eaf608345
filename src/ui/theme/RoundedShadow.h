#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace kestrum {

// The soft shadow under a rounded rectangle (cards, tiles, floating
// controls). Drawn from a small blurred piece whose straight middle is
// stretched along the sides, so its cost does not grow with the rectangle;
// the pieces are cached per radius, blur and colour (and per length for a
// side too short to stretch).
class RoundedShadow {
public:
    RoundedShadow() = delete;

    // How far beyond the rectangle a shadow of this blur reaches (before its offset).
    static int spread(qreal blur);

    // `underOpaqueSurface`: the caller then fills the rounded rectangle with
    // an opaque colour, so the shadow's middle, which lies wholly under it,
    // is left out (the largest blend of the nine pieces).
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, const QPointF& offset,
                      const QColor& color, bool underOpaqueSurface = false);
};

} // namespace kestrum
