#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kestrum {

// Geometry of the region overlay, in the overlay's own points with the origin
// at the top left (Qt's widget coordinates). Only numbers here: the overlay
// widget draws what these give and the crop uses the accepted rectangle.
class RegionSelection {
public:
    RegionSelection() = delete;

    static constexpr qreal minimumSide = 10.0;          // both sides must exceed it
    static constexpr QSizeF focusBlockSize{132.0, 84.0};

    // The rectangle spanned by the drag's start and current point.
    static QRectF selectionRect(QPointF start, QPointF current);

    // A selection is taken only when its width and its height are both
    // strictly greater than ten points; anything else cancels.
    static bool isAccepted(const QRectF& selection);

    // "240×135": both sides truncated to whole points, joined by U+00D7.
    static QString sizeLabelText(const QSizeF& size);

    // Box of the size label for a text of the given size: 8 points of
    // padding left and right, 4 above and below, centred over the selection
    // 8 points above its top edge, but never closer than 4 points to the
    // top of the view. Not held inside the view horizontally.
    static QRectF labelBoxRect(const QRectF& selection, const QSizeF& textSize);

    // The 132×84 block centred on the pointer before a drag, pushed inside
    // the view at its edges and shrunk to the view when the view is smaller.
    static QRectF focusBlockRect(QPointF pointer, const QSizeF& viewSize);

    // The eight handle centres: the corners and the middles of the sides.
    static QList<QPointF> handlePoints(const QRectF& selection);
};

} // namespace kestrum
