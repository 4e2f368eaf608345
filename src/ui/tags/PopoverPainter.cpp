/*
 * Paints a popover's flat background and its faint border from the caller's palette.
 */
#include "PopoverPainter.h"

#include <QPainter>

namespace kestrum {

void PopoverPainter::paint(QPainter& painter, const QRect& widgetRect, const QPalette& palette)
{
    painter.fillRect(widgetRect, palette.color(QPalette::Window));
    QColor border = palette.color(QPalette::WindowText);
    border.setAlphaF(0.2f);
    painter.setPen(QPen(border, 1));
    // The half-pixel inset puts the 1-pixel pen on whole pixels, inside the rectangle.
    painter.drawRect(QRectF(widgetRect).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kestrum
