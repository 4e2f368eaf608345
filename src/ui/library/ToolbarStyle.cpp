/*
 * Gives the toolbar's controls one source for their colours, title font and shape, so that they
 * look alike.
 */
#include "ToolbarStyle.h"

#include "core/markdown/TextStyle.h"

namespace kestrum::ToolbarStyle {

QColor controlTextGrey()
{
    return QColor::fromRgbF(0.184f, 0.192f, 0.204f);
}

QColor symbolColor(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

QFont titleFont()
{
    return systemFont(13);
}

QPainterPath controlShape(const QRectF& control)
{
    QPainterPath path;
    // Capped at half the height: a control 20 high gets a radius of 10 instead of 16, which makes
    // its ends half circles.
    const qreal r = qMin(cornerRadius, control.height() / 2);
    path.addRoundedRect(control, r, r);
    return path;
}

QColor pressedWash(const QPalette& palette)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.06f);
    return c;
}

} // namespace kestrum::ToolbarStyle
