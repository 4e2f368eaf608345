/*
 * Paints a rounded panel either straight onto the target or through a kept nine-part piece, with
 * one shared routine drawing the shape in both cases. The piece is used only when the painter and
 * the rectangle's edges allow exact pixels.
 */
#include "RoundedPanel.h"

#include "NinePatch.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrum {

namespace {

void drawShape(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(rect, radius, radius);
        painter.fillPath(shape, fill);
    }
    if (border.alpha() > 0) {
        painter.setPen(QPen(border, 1.0));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen covers half a pixel on each side of its path, so the half-pixel inset
        // keeps the border inside the rectangle; a radius of 8 becomes 7.5.
        const qreal inner = qMax<qreal>(0, radius - 0.5);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    }
    painter.restore();
}

} // namespace

void RoundedPanel::paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border)
{
    if (rect.isEmpty() || (fill.alpha() == 0 && border.alpha() == 0))
        return;
    // A 100 by 20 panel asked for radius 30 gets 10.
    radius = qBound<qreal>(0, radius, qMin(rect.width(), rect.height()) / 2.0);
    if (!NinePatch::exact(painter) || !NinePatch::onPixelGrid(rect)) {
        drawShape(painter, rect, radius, fill, border);
        return;
    }
    const NinePatch::PieceKey key{NinePatch::PieceKey::Maker::panel, 0, 0, radius, 0, fill.rgba(), border.rgba()};
    // The corner is rounded up so that the whole curve stays in the unstretched part: radius 7.5
    // cuts at 8.
    NinePatch::drawShapePiece(painter, rect, int(std::ceil(radius)), key, [&](QPainter& p, const QSize& size) {
        drawShape(p, QRectF(QPointF(0, 0), size), radius, fill, border);
    });
}

} // namespace kestrum
