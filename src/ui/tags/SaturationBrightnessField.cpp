/*
 * Draws a two-axis colour field for one hue and turns left-button presses and drags into signals.
 * Pointer input leaves the stored colour alone: the signal carries the position and the field's
 * size, and the knob moves only when setHsb brings a new colour.
 */
#include "SaturationBrightnessField.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {
namespace {

QColor colorOf(const Hsb& hsb)
{
    const Rgb rgb = HsbColor::toRgb(hsb);
    return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
}

} // namespace

SaturationBrightnessField::SaturationBrightnessField(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(80);
    setCursor(Qt::CrossCursor);
}

void SaturationBrightnessField::setHsb(const Hsb& hsb)
{
    m_hsb = hsb;
    update();
}

void SaturationBrightnessField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, 6, 6);
    painter.save();
    painter.setClipPath(clip);
    QLinearGradient across(area.topLeft(), area.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, colorOf({m_hsb.hue, 1.0, 1.0}));
    painter.fillRect(area, across);
    // Black laid over the first gradient, from clear to opaque, scales each column's colour by the
    // brightness of its row.
    QLinearGradient down(area.topLeft(), area.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 0, 255));
    painter.fillRect(area, down);
    painter.restore();

    // Brightness runs upwards while y runs downwards: saturation 0.25 and brightness 0.75 in a 200
    // × 80 field put the knob at (50, 20).
    const QPointF centre(m_hsb.saturation * area.width(), (1.0 - m_hsb.brightness) * area.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 77));
    painter.drawEllipse(centre, 8.5, 8.5);
    painter.setBrush(colorOf(m_hsb));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(centre, 7.5, 7.5);
}

void SaturationBrightnessField::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressedAt(event->position().x(), event->position().y(), width(), height());
}

void SaturationBrightnessField::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the held ones are tested. During a drag the position
    // can lie outside the field, and it is reported unclamped.
    if (event->buttons() & Qt::LeftButton)
        emit pressedAt(event->position().x(), event->position().y(), width(), height());
}

} // namespace kestrum
