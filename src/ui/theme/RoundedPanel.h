#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kestrum {

// A rounded rectangle filled and outlined with a one-pixel line inside its
// edge (cards' borders, tag capsules). Drawn from a small cached piece whose
// straight middle is stretched, so a tall one costs a few blits rather than
// an anti-aliased fill of a span per row; a scaled painter or a rectangle
// off the pixel grid gets the shape drawn directly.
class RoundedPanel {
public:
    RoundedPanel() = delete;

    // A transparent `fill` or `border` leaves that part out.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border);
};

} // namespace kestrum
