/*
 * Draws a text button on the floating surface and sizes it to its text. Both the size and the
 * painting allow for the shadow margin around the visible control.
 */
#include "FloatingTextButton.h"

#include "ui/library/PlainText.h"
#include "ui/library/ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace kestrum {

FloatingTextButton::FloatingTextButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setToolTip(PlainText::toolTip(text));
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FloatingTextButton::sizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    const QFontMetricsF metrics(ToolbarStyle::titleFont());
    // Rounded up so the text is not cut: text 41.2 wide with 14 of padding on each side needs 69.2
    // and gets 70, before the shadow margins are added.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * ToolbarStyle::horizontalPadding)) + 2 * m,
                 36 + 2 * m);
}

void FloatingTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int m = FloatingControlPainter::kShadowMargin;
    // Leaves out the shadow margin, plus half a pixel so that edges fall on pixel centres.
    const QRectF control = QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
    FloatingControlPainter::paint(painter, control, 16, palette());
    // The pressed wash goes over the surface but under the text, which keeps its full contrast.
    if (isDown())
        painter.fillPath(ToolbarStyle::controlShape(control), ToolbarStyle::pressedWash(palette()));
    painter.setFont(ToolbarStyle::titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(control, Qt::AlignCenter, text());
}

} // namespace kestrum
