/*
 * Paints an animated switch whose state belongs to its owner. A click emits switchRequested() and
 * changes nothing here; setOn() stores the state and moves the knob, at once or through the
 * animation, whose steps set m_position and repaint.
 */
#include "GreenRedToggle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrum {

GreenRedToggle::GreenRedToggle(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(40, 22);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_animation.setDuration(300);
    m_animation.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toReal();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] { emit switchRequested(!m_on); });
}

void GreenRedToggle::setOn(bool on)
{
    m_on = on;
    setAccessibleDescription(on ? QStringLiteral("on") : QStringLiteral("off"));
    const qreal target = on ? 1.0 : 0.0;
    m_animation.stop();
    // Both sides are raised by 1 because qFuzzyCompare() is no use against 0. A hidden switch
    // jumps to its place.
    if (!isVisible() || qFuzzyCompare(m_position + 1, target + 1)) {
        m_position = target;
        update();
        return;
    }
    // Starts from where the knob is, so a change halfway turns back without a jump.
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(target);
    m_animation.start();
}

void GreenRedToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, 40, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? QColor(52, 199, 89) : QColor(255, 59, 48));
    p.drawRoundedRect(track, 11, 11);

    // The knob travels 40 - 4 - 18 = 18 pixels: x is 2 when off, 11 halfway, 20 when on. OutBack
    // runs past its end value, and the clamp keeps the knob inside the track.
    const qreal x = 2 + (40 - 4 - 18) * std::clamp(m_position, 0.0, 1.0);
    const QRectF knob(x, 2, 18, 18);
    // Soft shadow under the knob.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    }
}

} // namespace kestrum
