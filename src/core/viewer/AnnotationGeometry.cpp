/*
 * Finds the shape or handle under a point and rewrites a shape's start and end points when it is
 * moved, resized or normalized. Rectangles and ellipses are handled through their unit box, so the
 * order of their two points does not matter, while lines and arrows keep start and end distinct.
 * The functions hold no state: a caller dragging a shape keeps its positions from the press and
 * passes them to moveBy on every step.
 */
#include "AnnotationGeometry.h"

#include <QtMath>

namespace kestrum {
namespace {

bool isBoxShape(ImageAnnotationTool tool)
{
    return tool == ImageAnnotationTool::rect || tool == ImageAnnotationTool::ellipse;
}

bool isSegment(ImageAnnotationTool tool)
{
    return tool == ImageAnnotationTool::line || tool == ImageAnnotationTool::arrow;
}

qreal edgeCorrection(qreal a, qreal b)
{
    const qreal lo = qMin(a, b);
    const qreal hi = qMax(a, b);
    if (lo < 0)
        return -lo;
    if (hi > 1)
        return 1 - hi;
    return 0;
}

} // namespace

bool AnnotationGeometry::hits(const ImageAnnotation& a, const QPointF& u)
{
    if (isBoxShape(a.tool)) {
        // The whole interior counts as a hit, not just the outline.
        const QRectF b = a.unitBox().adjusted(-boxHitGrowth, -boxHitGrowth, boxHitGrowth, boxHitGrowth);
        return u.x() >= b.left() && u.x() <= b.right() && u.y() >= b.top() && u.y() <= b.bottom();
    }
    if (!isSegment(a.tool))
        return false;
    const QPointF s = a.startUnit;
    const QPointF d = a.endUnit - s;
    const qreal lengthSquared = d.x() * d.x() + d.y() * d.y();
    // Stays the nearest point when start and end coincide, where the projection would divide by
    // zero.
    QPointF q = s;
    if (lengthSquared > 0) {
        // The position of the nearest point along the segment, clamped to its ends. For a line
        // from (0.2, 0.2) to (0.6, 0.2) and a point at (0.7, 0.21), 1.25 becomes 1, so the
        // distance is taken from the end point.
        const qreal t = qMin(qMax(QPointF::dotProduct(u - s, d) / lengthSquared, qreal(0)), qreal(1));
        q = s + t * d;
    }
    const QPointF gap = u - q;
    if (std::hypot(gap.x(), gap.y()) < lineHitDistance)
        return true;
    // Any point in the grown bounding box counts too, so a diagonal from (0.2, 0.2) to (0.6, 0.6)
    // is also hit at (0.55, 0.25).
    const QRectF b = a.unitBox().adjusted(-lineHitDistance, -lineHitDistance, lineHitDistance, lineHitDistance);
    return u.x() >= b.left() && u.x() <= b.right() && u.y() >= b.top() && u.y() <= b.bottom();
}

std::optional<qsizetype> AnnotationGeometry::shapeHitTest(const QList<ImageAnnotation>& annotations,
                                                          const QPointF& u)
{
    for (qsizetype i = annotations.size() - 1; i >= 0; --i)
        if (!annotations.at(i).isText() && hits(annotations.at(i), u))
            return i;
    return std::nullopt;
}

QMap<ShapeHandle, QPointF> AnnotationGeometry::handleUnitPositions(const ImageAnnotation& a)
{
    QMap<ShapeHandle, QPointF> handles;
    if (isBoxShape(a.tool)) {
        const QRectF b = a.unitBox();
        handles.insert(ShapeHandle::topLeft, b.topLeft());
        handles.insert(ShapeHandle::topRight, QPointF(b.right(), b.top()));
        handles.insert(ShapeHandle::bottomLeft, QPointF(b.left(), b.bottom()));
        handles.insert(ShapeHandle::bottomRight, b.bottomRight());
    } else if (isSegment(a.tool)) {
        handles.insert(ShapeHandle::start, a.startUnit);
        handles.insert(ShapeHandle::end, a.endUnit);
    }
    return handles;
}

std::optional<ShapeHandle> AnnotationGeometry::handleHitTest(const QPointF& u, const ImageAnnotation& a,
                                                             const QRectF& r)
{
    // Compared in canvas points so the catch area keeps its size at every zoom: a horizontal
    // offset of 0.03 is 12 points on a picture 400 wide and caught, but 30 points at 1000 wide and
    // missed.
    const QPointF pointer(r.left() + u.x() * r.width(), r.top() + u.y() * r.height());
    std::optional<ShapeHandle> best;
    // Starting from the radius makes it the limit as well: a handle exactly 14 points away is not
    // caught.
    qreal bestDistance = handleCatchRadius;
    const auto handles = handleUnitPositions(a);
    for (auto it = handles.cbegin(); it != handles.cend(); ++it) {
        const QPointF hp(r.left() + it.value().x() * r.width(), r.top() + it.value().y() * r.height());
        const qreal distance = std::hypot(hp.x() - pointer.x(), hp.y() - pointer.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = it.key();
        }
    }
    return best;
}

bool AnnotationGeometry::beyondDeadZone(const QPointF& gestureStart, const QPointF& u)
{
    const QPointF delta = u - gestureStart;
    // The two axes are added, so 0.001 on each passes although neither would alone.
    return qAbs(delta.x()) + qAbs(delta.y()) > moveDeadZone;
}

void AnnotationGeometry::moveBy(ImageAnnotation& a, const QPointF& startAtPress, const QPointF& endAtPress,
                                const QPointF& delta)
{
    const QPointF s = startAtPress + delta;
    const QPointF e = endAtPress + delta;
    // Both points get the same correction, which keeps the shape's size. With x at 0.7 and 0.9 and
    // a delta of 0.3, 1.0 and 1.2 are pushed back to 0.8 and 1.0.
    const QPointF correction(edgeCorrection(s.x(), e.x()), edgeCorrection(s.y(), e.y()));
    a.startUnit = s + correction;
    a.endUnit = e + correction;
}

void AnnotationGeometry::resize(ImageAnnotation& a, ShapeHandle handle, const QPointF& u)
{
    const QPointF q(clamp01(u.x()), clamp01(u.y()));
    if (isSegment(a.tool)) {
        if (handle == ShapeHandle::start)
            a.startUnit = q;
        else
            a.endUnit = q;
        return;
    }
    if (!isBoxShape(a.tool))
        return;
    // Every case below writes the top left to the start and the bottom right to the end, so the
    // next step of the drag finds the same fixed corner.
    const QRectF b = a.unitBox();
    const qreal m = minimumBoxSide;
    const qreal minX = b.left(), minY = b.top(), maxX = b.right(), maxY = b.bottom();
    // The dragged corner stops short of the fixed one.
    const qreal leftX = qMin(q.x(), qMax(maxX - m, qreal(0)));
    // With the bottom at 0.5, a top dragged to 0.7 stops at 0.49. The inner bound keeps that limit
    // inside the picture when the fixed edge lies nearer than 0.01 to the border.
    const qreal topY = qMin(q.y(), qMax(maxY - m, qreal(0)));
    const qreal rightX = qMax(q.x(), qMin(minX + m, qreal(1)));
    const qreal bottomY = qMax(q.y(), qMin(minY + m, qreal(1)));
    switch (handle) {
    case ShapeHandle::topLeft:
        a.startUnit = QPointF(leftX, topY);
        a.endUnit = QPointF(maxX, maxY);
        break;
    case ShapeHandle::topRight:
        a.startUnit = QPointF(minX, topY);
        a.endUnit = QPointF(rightX, maxY);
        break;
    case ShapeHandle::bottomLeft:
        a.startUnit = QPointF(leftX, minY);
        a.endUnit = QPointF(maxX, bottomY);
        break;
    case ShapeHandle::bottomRight:
        a.startUnit = QPointF(minX, minY);
        a.endUnit = QPointF(rightX, bottomY);
        break;
    case ShapeHandle::start:
    case ShapeHandle::end: break;
    }
}

void AnnotationGeometry::normalize(ImageAnnotation& a)
{
    // Lines and arrows are left alone, because swapping their points would turn an arrow round.
    if (!isBoxShape(a.tool))
        return;
    const QRectF b = a.unitBox();
    a.startUnit = b.topLeft();
    a.endUnit = b.bottomRight();
}

} // namespace kestrum
