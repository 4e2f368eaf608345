#include "RoundedPanel.h"

#include "NinePatch.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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
        const qreal inner = qMax<qreal>(0, radius - 0.5);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), inner, inner);
    }
    painter.restore();
}

bool onPixelGrid(const QRectF& rect)
{
    return rect.left() == std::round(rect.left()) && rect.top() == std::round(rect.top())
        && rect.width() == std::round(rect.width()) && rect.height() == std::round(rect.height());
}

} // namespace

void RoundedPanel::paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& border)
{
    if (rect.isEmpty() || (fill.alpha() == 0 && border.alpha() == 0))
        return;
    radius = qBound<qreal>(0, radius, qMin(rect.width(), rect.height()) / 2.0);
    if (!NinePatch::exact(painter) || !onPixelGrid(rect)) {
        drawShape(painter, rect, radius, fill, border);
        return;
    }
    const int corner = int(std::ceil(radius));
    const NinePatch::Cuts x = NinePatch::cuts(rect.width(), rect.left(), corner, 0);
    const NinePatch::Cuts y = NinePatch::cuts(rect.height(), rect.top(), corner, 0);
    const NinePatch::PieceKey key{
        NinePatch::PieceKey::Maker::panel, x.core, y.core, radius, 0, fill.rgba(), border.rgba()};
    const QPixmap piece = NinePatch::cachedPiece(key, [&] {
        QImage image(x.core, y.core, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawShape(p, QRectF(0, 0, x.core, y.core), radius, fill, border);
        p.end();
        return QPixmap::fromImage(image);
    });
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    NinePatch::draw(painter, piece, x, y);
    painter.restore();
}

} // namespace kestrum
