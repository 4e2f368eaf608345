/*
 * Builds the mark's geometry from fixed grid coordinates and paints it. Every shape goes through
 * scale and gridPoint, so the parts stay aligned at any size. paint layers the optional
 * background, the V cut by the bands, then the brackets; the path functions can also be used
 * without a painter.
 */
#include "KestrumLogoPainter.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

namespace kestrum {
namespace {

QPainterPath polyline(const QRectF& rect, std::initializer_list<QPointF> gridPoints)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& g : gridPoints) {
        const QPointF p = KestrumLogoPainter::gridPoint(rect, g.x(), g.y());
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

} // namespace

qreal KestrumLogoPainter::scale(const QRectF& rect)
{
    return qMin(rect.width(), rect.height()) / kGrid;
}

QPointF KestrumLogoPainter::gridPoint(const QRectF& rect, qreal gx, qreal gy)
{
    const qreal s = scale(rect);
    // 75 is half the grid, so the grid's centre lands on the rectangle's. A 300 by 150 rectangle
    // has scale 1 and its origin 75 to the right of the left edge.
    const QPointF origin(rect.center().x() - 75.0 * s, rect.center().y() - 75.0 * s);
    return origin + QPointF(gx * s, gy * s);
}

QPainterPath KestrumLogoPainter::vPath(const QRectF& rect)
{
    return polyline(rect, {{43, 35}, {75, 115}, {107, 35}});
}

QPainterPath KestrumLogoPainter::bandsPath(const QRectF& rect)
{
    const qreal s = scale(rect);
    QPainterPath path;
    // Bands cover 40 to 56, 67 to 83 and 94 to 110, inside the V's 35 to 115, so the stroke's flat
    // ends and its pointed tip are cut away.
    for (const qreal y : {40.0, 67.0, 94.0})
        path.addRect(QRectF(gridPoint(rect, 36, y), QSizeF(78 * s, 16 * s)));
    return path;
}

QPainterPath KestrumLogoPainter::cornersPath(const QRectF& rect)
{
    // addPath keeps the four corners as separate subpaths, with no line joining one to the next.
    QPainterPath path;
    path.addPath(polyline(rect, {{25, 48}, {25, 25}, {48, 25}}));
    path.addPath(polyline(rect, {{102, 25}, {125, 25}, {125, 48}}));
    path.addPath(polyline(rect, {{25, 102}, {25, 125}, {48, 125}}));
    path.addPath(polyline(rect, {{102, 125}, {125, 125}, {125, 102}}));
    return path;
}

QRectF KestrumLogoPainter::backgroundRect(const QRectF& rect)
{
    const qreal s = scale(rect);
    return QRectF(gridPoint(rect, 20, 20), QSizeF(110 * s, 110 * s));
}

qreal KestrumLogoPainter::vLineWidth(const QRectF& rect)
{
    return 18.0 * scale(rect);
}

qreal KestrumLogoPainter::bracketLineWidth(const QRectF& rect)
{
    // The minimum takes over below a side of 100: at 64 the scaled width would be 0.64.
    return qMax(1.5 * scale(rect), 1.0);
}

QPainterPath KestrumLogoPainter::visibleV(const QRectF& rect)
{
    QPainterPathStroker stroker;
    stroker.setWidth(vLineWidth(rect));
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    // Intersecting outlines (rather than clipping) keeps the band edges
    // antialiased at small sizes.
    return stroker.createStroke(vPath(rect)).simplified().intersected(bandsPath(rect));
}

void KestrumLogoPainter::paint(QPainter& painter, const QRectF& rect, bool showBackground)
{
    // An empty rectangle has no scale to draw at.
    if (scale(rect) <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (showBackground)
        painter.fillRect(backgroundRect(rect), Qt::black);

    painter.fillPath(visibleV(rect), Qt::white);

    QColor bracket(Qt::white);
    bracket.setAlphaF(float(kBracketOpacity));
    QPen pen(bracket, bracketLineWidth(rect), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    // Without this, a brush set by the caller would fill the open corners as triangles.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cornersPath(rect));

    painter.restore();
}

} // namespace kestrum
