#include "TileDiscPainter.h"

#include "SymbolView.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

void TileDiscPainter::paint(QPainter& painter, const QRect& rect, const QString& symbol, const QColor& fill)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF circle = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (!symbol.isEmpty()) {
        const int glyph = SymbolView::symbolSide(11);
        const QRectF box(rect.x() + (rect.width() - glyph) / 2.0, rect.y() + (rect.height() - glyph) / 2.0, glyph,
                         glyph);
        SymbolIcon::paint(painter, box, symbol, Qt::black);
    }
    // The tile is over a picture, never over a palette: the outline uses the
    // light appearance's text colour.
    QColor outline(Qt::black);
    outline.setAlphaF(0.12f);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
}

} // namespace kestrum
