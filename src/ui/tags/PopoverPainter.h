#pragma once

#include <QPalette>
#include <QRect>

class QPainter;

namespace kestrum {

// The surface of the badge popovers: the window colour with a thin border
// (popups are opaque: without a compositor nothing shows through).
class PopoverPainter {
public:
    PopoverPainter() = delete;

    static void paint(QPainter& painter, const QRect& widgetRect, const QPalette& palette);
};

} // namespace kestrum
