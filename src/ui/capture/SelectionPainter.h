#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kestrum {

// Draws the region overlay's marks in view coordinates: the dashed
// selection with its corner brackets, eight handles and size label, and
// the focus block that follows the pointer before a drag.
class SelectionPainter {
public:
    SelectionPainter() = delete;

    static QColor accentBlue(qreal alpha = 1.0);
    // What the overlay lays over the frozen screen: black at 20 %.
    static QColor dimming();

    static void paintSelection(QPainter& painter, const QRectF& selection);
    static void paintFocusBlock(QPainter& painter, const QRectF& block);

private:
    static void paintCornerBrackets(QPainter& painter, const QRectF& r, const QColor& color, qreal length,
                                    qreal thickness);
    static void paintSizeLabel(QPainter& painter, const QRectF& selection);
};

} // namespace kestrum
