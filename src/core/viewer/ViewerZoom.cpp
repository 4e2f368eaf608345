/*
 * Computes how the picture is fitted, zoomed and panned in the canvas, and maps points between
 * canvas and picture. Pinch and pan start from the last committed values, so finishGesture must
 * follow them; scroll, toggle and reset commit both scale and offset themselves.
 */
#include "ViewerZoom.h"

#include <QtMath>

namespace kestrum {
namespace {

qreal clampScale(qreal s)
{
    return qMin(ViewerZoom::maxZoom, qMax(qreal(1), s));
}

qreal clampTo(qreal v, qreal limit)
{
    return qMin(qMax(v, -limit), limit);
}

} // namespace

QSizeF ViewerZoom::displaySize(const QSizeF& canvas, const QSizeF& picture)
{
    if (picture.width() <= 0 || picture.height() <= 0 || canvas.width() <= 0 || canvas.height() <= 0)
        return {};
    // The smaller factor lets both sides fit: 400 by 200 in a canvas of 800 by 600 takes min(3, 2)
    // = 2 and becomes 800 by 400.
    const qreal f = qMin(canvas.height() / picture.height(), canvas.width() / picture.width());
    return QSizeF(picture.width() * f, picture.height() * f);
}

QRectF ViewerZoom::imageRect(const QSizeF& canvas, const QSizeF& display) const
{
    const qreal w = scale * display.width();
    const qreal h = scale * display.height();
    return QRectF((canvas.width() - w) * 0.5 + offset.x(), (canvas.height() - h) * 0.5 + offset.y(), w, h);
}

QPointF ViewerZoom::panLimit(const QSizeF& canvas, const QSizeF& display) const
{
    // Half the overhang: a picture drawn 1000 wide on an 800 canvas may shift 100 either way.
    // Without overhang the limit is 0, which keeps it centred.
    return QPointF(qMax((scale * display.width() - canvas.width()) * 0.5, qreal(0)),
                   qMax((scale * display.height() - canvas.height()) * 0.5, qreal(0)));
}

void ViewerZoom::clampOffset(const QSizeF& canvas, const QSizeF& display)
{
    const QPointF limit = panLimit(canvas, display);
    offset = QPointF(clampTo(offset.x(), limit.x()), clampTo(offset.y(), limit.y()));
}

void ViewerZoom::pinch(qreal magnification, const QSizeF& canvas, const QSizeF& display)
{
    // Magnification counts from the start of the pinch, so it multiplies lastScale; using scale
    // would compound it with every event.
    scale = clampScale(magnification * lastScale);
    clampOffset(canvas, display);
}

void ViewerZoom::pan(const QPointF& translation, const QSizeF& canvas, const QSizeF& display)
{
    const QPointF limit = panLimit(canvas, display);
    offset = QPointF(clampTo(lastOffset.x() + translation.x(), limit.x()),
                     clampTo(lastOffset.y() + translation.y(), limit.y()));
}

void ViewerZoom::finishGesture()
{
    lastScale = scale;
    lastOffset = offset;
}

void ViewerZoom::toggle()
{
    // A scale of 1.0005 still counts as unzoomed and goes to 2.5, while 1.2 goes back to 1.
    scale = scale > toggleThreshold ? 1 : toggleZoomIn;
    offset = {};
    lastScale = scale;
    lastOffset = {};
}

void ViewerZoom::scroll(qreal deltaY, bool precise, const QSizeF& canvas, const QSizeF& display)
{
    if (deltaY == 0)
        return;
    const qreal k = precise ? preciseStep : wheelStep;
    // A wheel delta of 1 takes scale 2 to 2.24. A large negative delta can make the factor
    // negative, which the clamp turns into 1.
    scale = clampScale(scale * (1 + k * deltaY));
    clampOffset(canvas, display);
    finishGesture();
}

void ViewerZoom::step(qreal step)
{
    scale = clampScale(scale * (1 + step));
    lastScale = scale;
}

void ViewerZoom::reset()
{
    scale = 1;
    offset = {};
    lastScale = 1;
    lastOffset = {};
}

QPointF ViewerZoom::unitPoint(const QPointF& p, const QRectF& r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    // Not clamped: points outside the picture give values below 0 or above 1.
    return QPointF((p.x() - r.left()) / r.width(), (p.y() - r.top()) / r.height());
}

QPointF ViewerZoom::canvasPoint(const QPointF& u, const QRectF& r)
{
    return QPointF(r.left() + u.x() * r.width(), r.top() + u.y() * r.height());
}

} // namespace kestrum
