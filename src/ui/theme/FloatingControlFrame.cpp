/*
 * Paints a floating surface behind its contents, inset from the widget's edges by the shadow
 * margin.
 */
#include "FloatingControlFrame.h"

#include "FloatingControlPainter.h"

#include <QPainter>

namespace kestrum {

FloatingControlFrame::FloatingControlFrame(QWidget* parent, qreal cornerRadius)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
{
    const int m = FloatingControlPainter::kShadowMargin;
    // Keeps a layout's items off the shadow margin, with 6 further pixels at each side.
    setContentsMargins(m + 6, m, m + 6, m);
}

// The radius affects painting only, so a repaint is enough and no layout changes.
void FloatingControlFrame::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

QRectF FloatingControlFrame::controlRect() const
{
    const qreal m = FloatingControlPainter::kShadowMargin;
    // Half-pixel inset so the 1-pixel border falls on whole pixels.
    return QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
}

void FloatingControlFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FloatingControlPainter::paint(painter, controlRect(), m_cornerRadius, palette());
}

} // namespace kestrum
