#pragma once

#include <QString>

namespace kestrum::LinkGlyphs {

// Path data of the about window's link glyphs, on a 24 × 24 grid.
// A paper plane cut out of a disc (fill even-odd).
const QString& message();
// The letter X as two crossing strokes (fill non-zero).
const QString& cross();
// A globe with a meridian, the equator and two parallels (fill non-zero).
const QString& globe();

} // namespace kestrum::LinkGlyphs
