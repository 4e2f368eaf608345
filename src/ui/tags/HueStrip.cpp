/*
 * Paints a rainbow capsule with a knob and reports where it is pressed. It does not change its own
 * hue: the owner works that out from the reported position and calls setHue.
 */
#include "HueStrip.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <iterator>

namespace kestrum {

HueStrip::HueStrip(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(16);
    setCursor(Qt::PointingHandCursor);
}

void HueStrip::setHue(double hue)
{
    m_hue = hue;
    update();
}

void HueStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area = rect();
    // Red, orange, yellow, green, teal, blue, purple, pink and red, evenly.
    static const QColor stops[] = {QColor(0xFF, 0x3B, 0x30), QColor(0xFF, 0x95, 0x00), QColor(0xFF, 0xCC, 0x00),
                                   QColor(0x34, 0xC7, 0x59), QColor(0x30, 0xB0, 0xC7), QColor(0x00, 0x7A, 0xFF),
                                   QColor(0xAF, 0x52, 0xDE), QColor(0xFF, 0x2D, 0x55), QColor(0xFF, 0x3B, 0x30)};
    QLinearGradient gradient(area.topLeft(), area.topRight());
    constexpr int count = int(std::size(stops));
    for (int i = 0; i < count; ++i)
        gradient.setColorAt(double(i) / (count - 1), stops[i]);
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, gradient);

    // The hue is a fraction of the width: 0.25 on a strip 200 wide puts the knob at 50.
    const QPointF centre(m_hue * area.width(), area.height() / 2);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 77), 1));
    painter.drawEllipse(centre, 6.5, 6.5);
}

void HueStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressedAt(event->position().x(), width());
}

// Tests buttons(), as button() names no button in a move event. While the button is held the
// pointer may leave the strip, so x can be below 0 or above the width.
void HueStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        emit pressedAt(event->position().x(), width());
}

} // namespace kestrum
