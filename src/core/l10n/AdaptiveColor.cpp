#include "AdaptiveColor.h"

#include <QGuiApplication>

namespace kestrum {

// Chooses between a light and a dark colour by comparing the lightness of a palette's window
// background with that of its text, afresh at each call.
AdaptiveColor::AdaptiveColor(const QColor& light, const QColor& dark)
    : m_light(light)
    , m_dark(dark)
{
}

bool AdaptiveColor::isDark(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Strictly less, so equal lightness gives the light value.
    return window.lightnessF() < text.lightnessF();
}

QColor AdaptiveColor::resolved(const QPalette& palette) const
{
    return isDark(palette) ? m_dark : m_light;
}

QColor AdaptiveColor::resolved() const
{
    return resolved(QGuiApplication::palette());
}

} // namespace kestrum
