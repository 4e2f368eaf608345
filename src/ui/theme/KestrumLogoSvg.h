#pragma once

#include <QByteArray>
#include <QImage>

namespace kestrum {

// The logo as files for the desktop: an SVG document on the 150-unit grid and
// square PNG images, both from KestrumLogoPainter's paths, with the black
// background (an icon stands on any theme's colour).
class KestrumLogoSvg {
public:
    KestrumLogoSvg() = delete;

    static QByteArray document();
    static QImage image(int size);
};

} // namespace kestrum
