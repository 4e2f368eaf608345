#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QScreen;

namespace kestrum {

// The status-bar (tray) picture: the white mark on its black square, so it
// reads on light and dark panels alike (never tinted by the panel).
class KestrumMenuBarLogo {
public:
    KestrumMenuBarLogo() = delete;

    // The size the tray item asks for, in logical pixels.
    static QSize defaultSize() { return {24, 24}; }

    // A transparent pixmap of `size` logical pixels drawn at `devicePixelRatio`
    // (pass the screen's), so it is sharp on high-density screens.
    static QPixmap pixmap(const QSize& size, qreal devicePixelRatio);
    // The tray picture for a screen: defaultSize() at that screen's pixel
    // ratio (the application's when no screen is given).
    static QPixmap pixmap(const QScreen* screen);
    // Drawn on demand at the size and pixel ratio the tray asks for.
    static QIcon icon();
};

} // namespace kestrum
