#pragma once

#include <QImage>

namespace kestrum {

// The height in pixels of a typical letter in a grey image: the median
// height of the ink's connected components that have the shape of a glyph.
// Cheap (one pass and a union-find), so the reader can decide whether the
// text is small enough to need upscaling before it pays for it.
class GlyphHeight {
public:
    // 0 when the image holds too few glyph-like shapes to tell.
    static int median(const QImage& grey);
};

} // namespace kestrum
