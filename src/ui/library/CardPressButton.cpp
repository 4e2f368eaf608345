#include "CardPressButton.h"

#include <QEnterEvent>
#include <QPainter>

namespace kestrum {

CardPressButton::CardPressButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_press.setDuration(CardPressStyle::animationMs);
    m_press.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pressAmount = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_press.stop();
        m_press.setStartValue(m_pressAmount);
        m_press.setEndValue(1.0);
        m_press.start();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        m_press.stop();
        m_press.setStartValue(m_pressAmount);
        m_press.setEndValue(0.0);
        m_press.start();
    });
}

void CardPressButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    CardPressStyle{pressColor()}.begin(painter, QRectF(rect()), shapePath(), m_pressAmount);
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
