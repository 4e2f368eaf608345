#include "FloatingControlPainter.h"

#include "RoundedShadow.h"
#include "core/l10n/KestrumTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace kestrum {

void FloatingControlPainter::paint(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QPalette& palette)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    const qreal radius = qMin(cornerRadius, qMin(rect.width(), rect.height()) / 2.0);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);

    RoundedShadow::paint(painter, rect, radius, kShadowBlur, QPointF(0, kShadowOffsetY),
                         KestrumTheme::controlShadow().resolved(palette));
    painter.fillPath(shape, KestrumTheme::floatingControlSurface());

    QPen border(KestrumTheme::controlBorder(palette), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    border.setMiterLimit(10);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    painter.restore();
}

} // namespace kestrum
