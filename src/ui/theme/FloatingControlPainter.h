#pragma once

#include <QPalette>
#include <QRectF>

class QPainter;

namespace kestrum {

// The one surface of the small floating controls (search fields, filter and
// sort menus, paging buttons): a rounded rectangle filled with
// KestrumTheme::floatingControlSurface, a 1-pixel border in the text colour at
// 12 %, and a faint shadow (controlShadow, blur 2, 0.5 below).
class FloatingControlPainter {
public:
    FloatingControlPainter() = delete;

    static constexpr qreal kDefaultCornerRadius = 16.0;
    static constexpr qreal kShadowBlur = 2.0;
    static constexpr qreal kShadowOffsetY = 0.5;
    // Room kept for the shadow outside the control's rectangle; its faintest
    // outer row (alpha near zero) may fall beyond and be clipped.
    static constexpr int kShadowMargin = 3;

    // `rect` is the control itself; the shadow spills up to kShadowMargin
    // beyond it.
    static void paint(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QPalette& palette);
};

} // namespace kestrum
