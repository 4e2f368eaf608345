#pragma once

#include <QStringList>

namespace kestrum {

// The eighteen swatches of the colour pickers (tags window and library
// sidebar): TagPalette's twelve, then dark goldenrod, crimson, dodger blue,
// sea green, violet and burnt orange.
class ColorPickerPresets {
public:
    ColorPickerPresets() = delete;

    static const QStringList& hexes();
};

} // namespace kestrum
