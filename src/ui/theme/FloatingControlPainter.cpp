#include "FloatingControlPainter.h"

#include "NinePatch.h"
#include "RoundedShadow.h"
#include "core/l10n/KestrumTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace kestrum {

namespace {

void drawSurface(QPainter& painter, const QRectF& rect, qreal radius, const QColor& surface, const QColor& border)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, surface);
    QPen pen(border, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

// The surface and its border from a piece: the toolbar repaints its controls
// whenever one appears, and filling and stroking an anti-aliased outline
// each time costs several times a blit. Only where the piece gives the same
// pixels: an unscaled painter and a rectangle whose edges lie on half pixels
// (the border then covers whole pixels, the controls' own placement).
bool drawFromPiece(QPainter& painter, const QRectF& rect, qreal radius, const QColor& surface, const QColor& border)
{
    const QRectF outer = rect.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (!NinePatch::exact(painter) || !NinePatch::onPixelGrid(outer))
        return false;
    const NinePatch::PieceKey key{
        NinePatch::PieceKey::Maker::floatingControl, 0, 0, radius, 0, surface.rgba(), border.rgba()};
    NinePatch::drawShapePiece(painter, outer, int(std::ceil(radius + 0.5)), key, [&](QPainter& p, const QSize& size) {
        p.setRenderHint(QPainter::Antialiasing, true);
        drawSurface(p, QRectF(QPointF(0.5, 0.5), size - QSize(1, 1)), radius, surface, border);
    });
    return true;
}

} // namespace

void FloatingControlPainter::paint(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QPalette& palette)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    const qreal radius = qMin(cornerRadius, qMin(rect.width(), rect.height()) / 2.0);
    RoundedShadow::paint(painter, rect, radius, kShadowBlur, QPointF(0, kShadowOffsetY),
                         KestrumTheme::controlShadow().resolved(palette));
    const QColor surface = KestrumTheme::floatingControlSurface();
    const QColor border = KestrumTheme::controlBorder(palette);
    if (!drawFromPiece(painter, rect, radius, surface, border))
        drawSurface(painter, rect, radius, surface, border);

    painter.restore();
}

} // namespace kestrum
