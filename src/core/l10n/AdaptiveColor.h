#pragma once

#include <QColor>
#include <QPalette>

namespace kestrum {

// A colour with a light and a dark value, resolved against the palette of
// whatever draws it, so an appearance change shows at the next repaint.
class AdaptiveColor {
public:
    AdaptiveColor(const QColor& light, const QColor& dark);

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    QColor resolved(const QPalette& palette) const;
    // The application palette of this moment.
    QColor resolved() const;

    // Dark when the window background is darker than the text on it (Qt 6.4
    // has no colour-scheme hint). A palette that gives no answer is light.
    static bool isDark(const QPalette& palette);

private:
    QColor m_light;
    QColor m_dark;
};

} // namespace kestrum
