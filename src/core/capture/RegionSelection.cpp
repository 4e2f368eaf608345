/*
 * Stateless geometry for dragging out a region: two drag points give a rectangle with non-negative
 * sides, from which acceptance, label box and handles are worked out.
 */
#include "RegionSelection.h"

#include <algorithm>
#include <cmath>

namespace kestrum {

QRectF RegionSelection::selectionRect(QPointF start, QPointF current)
{
    return QRectF(std::min(start.x(), current.x()), std::min(start.y(), current.y()),
                  std::abs(current.x() - start.x()), std::abs(current.y() - start.y()));
}

bool RegionSelection::isAccepted(const QRectF& selection)
{
    // Both sides must exceed the minimum; one exactly equal to it is rejected.
    return selection.width() > minimumSide && selection.height() > minimumSide;
}

QString RegionSelection::sizeLabelText(const QSizeF& size)
{
    // Fractions are cut, not rounded: 99.9 shows as 99.
    const auto whole = [](qreal v) { return QString::number(static_cast<qint64>(std::trunc(v))); };
    return whole(size.width()) + QChar(0x00D7) + whole(size.height());
}

QRectF RegionSelection::labelBoxRect(const QRectF& selection, const QSizeF& textSize)
{
    const qreal width = textSize.width() + 16.0;
    const qreal height = textSize.height() + 8.0;
    // The box ends 8 above the selection but starts no higher than 4: with height 24, a selection
    // top of 100 gives 68, and 20 gives 4 instead of -12.
    const qreal top = std::max(4.0, selection.top() - 8.0 - height);
    return QRectF(selection.center().x() - width / 2.0, top, width, height);
}

QRectF RegionSelection::focusBlockRect(QPointF pointer, const QSizeF& viewSize)
{
    const qreal bw = focusBlockSize.width();
    const qreal bh = focusBlockSize.height();
    // The inner max keeps the upper limit at 0 when the view is narrower than the block, which
    // then starts at 0 and shrinks to the view.
    const qreal x = std::min(std::max(pointer.x() - bw / 2.0, 0.0), std::max(viewSize.width() - bw, 0.0));
    const qreal y = std::min(std::max(pointer.y() - bh / 2.0, 0.0), std::max(viewSize.height() - bh, 0.0));
    return QRectF(x, y, std::min(viewSize.width(), bw), std::min(viewSize.height(), bh));
}

QList<QPointF> RegionSelection::handlePoints(const QRectF& r)
{
    const qreal midX = r.center().x();
    const qreal midY = r.center().y();
    // Row by row from the top left, without the centre.
    return {
        {r.left(), r.top()},    {midX, r.top()},    {r.right(), r.top()},
        {r.left(), midY},                            {r.right(), midY},
        {r.left(), r.bottom()}, {midX, r.bottom()}, {r.right(), r.bottom()},
    };
}

} // namespace kestrum
