#include "FloatingControlPainter.h"

#include "NinePatch.h"
#include "RoundedShadow.h"
#include "core/l10n/KestrumTheme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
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

bool isWhole(qreal value)
{
    return value == std::round(value);
}

// The surface and its border from a piece: the toolbar repaints its controls
// whenever one appears, and filling and stroking an anti-aliased outline
// each time costs several times a blit. Only where the piece gives the same
// pixels: an unscaled painter and a rectangle whose edges lie on half pixels
// (the border then covers whole pixels, the controls' own placement).
bool drawFromPiece(QPainter& painter, const QRectF& rect, qreal radius, const QColor& surface, const QColor& border)
{
    const QRectF outer = rect.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (!NinePatch::exact(painter) || !isWhole(outer.left()) || !isWhole(outer.top()) || !isWhole(outer.width())
        || !isWhole(outer.height()))
        return false;
    const int corner = int(std::ceil(radius + 0.5));
    const NinePatch::Cuts x = NinePatch::cuts(outer.width(), outer.left(), corner, 0);
    const NinePatch::Cuts y = NinePatch::cuts(outer.height(), outer.top(), corner, 0);
    const NinePatch::PieceKey key{
        NinePatch::PieceKey::Maker::floatingControl, x.core, y.core, radius, 0, surface.rgba(), border.rgba()};
    const QPixmap piece = NinePatch::cachedPiece(key, [&] {
        QImage image(x.core, y.core, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        drawSurface(p, QRectF(0.5, 0.5, x.core - 1, y.core - 1), radius, surface, border);
        p.end();
        return QPixmap::fromImage(image);
    });
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    NinePatch::draw(painter, piece, x, y);
    painter.restore();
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
