/*
 * Paints shapes and the selection marks by mapping unit points into the picture's rectangle and
 * stroking there. One routine serves both screen and file: the screen gets rounded caps, slightly
 * rounded rectangles and a minimum box size, the file the plain geometry. Both painting methods
 * save and restore the painter, so the pens, brushes and hints they set do not reach the caller's
 * later drawing.
 */
#include "AnnotationPainter.h"

#include "AnnotationGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace kestrum {
namespace {

QPointF at(const QPointF& u, const QRectF& picture)
{
    return QPointF(picture.left() + u.x() * picture.width(), picture.top() + u.y() * picture.height());
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// Steps back from the head by k along the arrow's direction turned 30 degrees each way. From (0,
// 0) to (100, 0) with k 20, the wings end near (82.7, 10) and (82.7, -10).
std::pair<QPointF, QPointF> AnnotationPainter::arrowWings(const QPointF& tail, const QPointF& head, qreal k)
{
    const qreal theta = std::atan2(head.y() - tail.y(), head.x() - tail.x());
    const QPointF a(head.x() - k * std::cos(theta - M_PI / 6), head.y() - k * std::sin(theta - M_PI / 6));
    const QPointF b(head.x() - k * std::cos(theta + M_PI / 6), head.y() - k * std::sin(theta + M_PI / 6));
    return {a, b};
}

void AnnotationPainter::paintShape(QPainter& painter, const ImageAnnotation& a, const QRectF& picture,
                                   qreal scale, Surface surface)
{
    if (a.isText())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF p1 = at(a.startUnit, picture);
    const QPointF p2 = at(a.endUnit, picture);
    const qreal width = scale * a.lineWidth;
    QPen pen(a.color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);

    switch (a.tool) {
    case ImageAnnotationTool::rect:
    case ImageAnnotationTool::ellipse: {
        QRectF box = QRectF(p1, p2).normalized();
        if (surface == Surface::screen) {
            // Keeps a box visible while one of its sides is still zero.
            box.setWidth(qMax(box.width(), qreal(1)));
            box.setHeight(qMax(box.height(), qreal(1)));
        }
        QPainterPath path;
        if (a.tool == ImageAnnotationTool::ellipse)
            path.addEllipse(box);
        else if (surface == Surface::screen)
            path.addRoundedRect(box, 2, 2);
        else
            path.addRect(box);
        // Filled first, so the inner half of the outline lies over the fill.
        painter.fillPath(path, withAlpha(a.color, fillOpacity));
        painter.strokePath(path, pen);
        break;
    }
    case ImageAnnotationTool::line:
        if (surface == Surface::screen)
            pen.setCapStyle(Qt::RoundCap);
        // The painter copies the pen, so the cap has to be set before this.
        painter.setPen(pen);
        painter.drawLine(p1, p2);
        break;
    case ImageAnnotationTool::arrow: {
        // The head grows with the stroke: width 3 gives 15 on screen, and 30 in a file with scale
        // 2.
        const auto [w1, w2] = arrowWings(p1, p2, scale * (a.lineWidth + arrowHeadExtra));
        if (surface == Surface::screen) {
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        // Shaft and wings are separate subpaths, so their ends at the tip are drawn with caps, not
        // a join.
        QPainterPath path(p1);
        path.lineTo(p2);
        path.moveTo(p2);
        path.lineTo(w1);
        path.moveTo(p2);
        path.lineTo(w2);
        painter.strokePath(path, pen);
        break;
    }
    case ImageAnnotationTool::text: break;
    }
    painter.restore();
}

void AnnotationPainter::paintSelection(QPainter& painter, const ImageAnnotation& a, const QRectF& picture,
                                       const QColor& accent)
{
    if (a.isText())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF p1 = at(a.startUnit, picture);
    const QPointF p2 = at(a.endUnit, picture);
    QRectF frame = QRectF(p1, p2).normalized();
    // A level or upright line has a flat bounding box; the margin gives it a frame that stands
    // clear of it.
    if (a.tool == ImageAnnotationTool::line || a.tool == ImageAnnotationTool::arrow)
        frame.adjust(-6, -6, 6, 6);
    // Noted first because setSize keeps the top left corner, which would push a widened frame off
    // centre.
    const QPointF centre = frame.center();
    frame.setSize(QSizeF(qMax(frame.width(), qreal(2)), qMax(frame.height(), qreal(2))));
    frame.moveCenter(centre);
    QPen dashed(accent, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths count in pen widths, here 4 points on and 3 off.
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 2, 2);

    const auto handles = AnnotationGeometry::handleUnitPositions(a);
    for (const QPointF& u : handles) {
        const QPointF c = at(u, picture);
        painter.setPen(Qt::NoPen);
        // A translucent disc, one point larger in radius and half a point lower, drawn first so it
        // shows as a shadow round the white handle.
        painter.setBrush(QColor(0, 0, 0, 89));
        painter.drawEllipse(c + QPointF(0, 0.5), 5.5, 5.5);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(accent, 1.5));
        painter.drawEllipse(c, 4.5, 4.5);
    }
    painter.restore();
}

} // namespace kestrum
