/*
 * Turns pointer and press state into repaints: hover is a flag set on enter and leave, while the
 * pressed amount is read from the animation at each paint.
 */
#include "CardPressButton.h"

#include "ui/theme/PressAnimation.h"

#include <QEnterEvent>
#include <QPainter>

namespace kestrum {

CardPressButton::CardPressButton(QWidget* parent)
    : QAbstractButton(parent), m_press(new PressAnimation(this, CardPressStyle::animationMs))
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void CardPressButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // This must come before paintLabel, which then draws with whatever scale it left on the
    // painter.
    CardPressStyle{pressColor()}.begin(painter, QRectF(rect()), shapePath(), m_press->amount());
    paintLabel(painter);
}

QPainterPath CardPressButton::shapePath() const
{
    QPainterPath path;
    path.addRect(QRectF(rect()));
    return path;
}

void CardPressButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CardPressButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kestrum
