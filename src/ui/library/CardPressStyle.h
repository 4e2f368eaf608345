#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace kestrum {

// The pressed look of the card's own buttons: a wash of the press colour at
// 10 % behind the label, and the label shrunk to 98 % about its centre.
// `amount` runs from 0 (released) to 1 (pressed); buttons ease it over 80 ms.
struct CardPressStyle {
    QColor pressColor;

    static constexpr int animationMs = 80;
    static constexpr qreal pressedScale = 0.98;

    // Paints the wash inside `shape` and sets the painter up to draw the
    // label in `rect` scaled.
    void begin(QPainter& painter, const QRectF& rect, const QPainterPath& shape, qreal amount) const;
};

} // namespace kestrum
