#pragma once

#include "AdaptiveColor.h"

#include <QColor>
#include <QPalette>

namespace kestrum {

// The named interface colours the windows share. Single-valued colours are
// plain QColors; the five with a dark value are AdaptiveColors, resolved with
// the palette of the widget that paints; controlFill and controlBorder follow
// the palette's text colour (the "primary" colour).
// Every colour is sRGB; the platform's calibrated and device RGB are taken
// as sRGB.
class KestrumTheme {
public:
    KestrumTheme() = delete;

    static QColor accent();
    static QColor windowBackground();
    static const AdaptiveColor& surface();
    static const AdaptiveColor& cardSurface();
    static QColor cardBorder();
    static const AdaptiveColor& cardShadowContact();
    static const AdaptiveColor& cardShadowFloat();
    static QColor floatingControlSurface();
    static QColor sidebarActiveRow();
    static QColor sidebarHoverRow();
    static QColor sidebarRowSecondary();
    static QColor segmentActive();
    static QColor segmentHover();
    static QColor controlFill(const QPalette& palette);
    static QColor controlBorder(const QPalette& palette);
    static const AdaptiveColor& controlShadow();
    static QColor favoriteActive();
    static QColor photoBackground();
    static QColor toolbarCategoryIcon();
    static QColor toolbarSourceIcon();

    // The text ("primary") colour of a palette.
    static QColor primary(const QPalette& palette);
    // A colour that resolves to `dark` in a dark appearance, else `light`.
    static AdaptiveColor adaptiveColor(const QColor& light, const QColor& dark);
};

} // namespace kestrum
