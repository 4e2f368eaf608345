/*
 * Links a button's pressed and released signals to one animation, whose running value is stored as
 * the amount and followed by a repaint request, so the button's painting can read how far the
 * press has come.
 */
#include "PressAnimation.h"

#include <QAbstractButton>

namespace kestrum {

PressAnimation::PressAnimation(QAbstractButton* button, int durationMs) : QObject(button), m_button(button)
{
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_amount = value.toReal();
        m_button->update();
    });
    connect(button, &QAbstractButton::pressed, this, [this] { animateTo(1.0); });
    connect(button, &QAbstractButton::released, this, [this] { animateTo(0.0); });
}

void PressAnimation::animateTo(qreal end)
{
    // Start from where the last animation stopped, so a quick tap reverses smoothly.
    m_animation.stop();
    // Released at 0.6, the button eases from 0.6 to 0.
    m_animation.setStartValue(m_amount);
    m_animation.setEndValue(end);
    m_animation.start();
}

} // namespace kestrum
