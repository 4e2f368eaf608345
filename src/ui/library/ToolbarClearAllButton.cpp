/*
 * Paints a symbol and a label on a floating-control surface and asks for just the room they take.
 * setLabel stores the text and requests a new layout and a repaint. sizeHint and paintEvent then
 * add up the same padding, symbol side, spacing and font, so a change to one has to be made in the
 * other or the label no longer fits.
 */
#include "ToolbarClearAllButton.h"

#include "PlainText.h"
#include "SymbolView.h"
#include "ToolbarMenuButton.h"
#include "ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace kestrum {

namespace {
constexpr qreal iconSpacing = 6;
}

ToolbarClearAllButton::ToolbarClearAllButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarClearAllButton::setLabel(const QString& label)
{
    // Set again on every change of the toolbar's state (each keystroke).
    if (label == m_label)
        return;
    m_label = label;
    setToolTip(PlainText::toolTip(label));
    setAccessibleName(label);
    // The size policy is Fixed, so the button changes width only when the layout reads sizeHint
    // again.
    updateGeometry();
    update();
}

QSize ToolbarClearAllButton::sizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    const int icon = SymbolView::symbolSide(13);
    // With a symbol 16 wide and a label 50 wide this is 2 * 14 + 16 + 6 + 50 = 100, before the
    // shadow margin on both sides.
    const qreal w = 2 * ToolbarStyle::horizontalPadding + icon + iconSpacing
        + QFontMetricsF(ToolbarStyle::titleFont()).horizontalAdvance(m_label);
    return QSize(int(std::ceil(w)) + 2 * m, ToolbarMenuButton::controlHeight + 2 * m);
}

void ToolbarClearAllButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int m = FloatingControlPainter::kShadowMargin;
    // The margin leaves room for the shadow; the extra half pixel puts a one-pixel outline on
    // whole pixels.
    const QRectF control = QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
    FloatingControlPainter::paint(painter, control, ToolbarStyle::cornerRadius, palette());
    if (isDown())
        painter.fillPath(ToolbarStyle::controlShape(control), ToolbarStyle::pressedWash(palette()));
    const int icon = SymbolView::symbolSide(13);
    const qreal cy = control.center().y();
    qreal x = control.left() + ToolbarStyle::horizontalPadding;
    SymbolIcon::paint(painter, QRectF(x, cy - icon / 2.0, icon, icon), QStringLiteral("xmark.circle"),
                      ToolbarStyle::controlTextGrey());
    x += icon + iconSpacing;
    const QFont font = ToolbarStyle::titleFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ToolbarStyle::controlTextGrey());
    // drawText at a point takes the baseline, not the top. With an ascent of 12 and a descent of 4
    // the baseline lies 4 below the centre, so the text reaches 8 above and 8 below it.
    painter.drawText(QPointF(x, cy + (metrics.ascent() - metrics.descent()) / 2.0), m_label);
}

} // namespace kestrum
