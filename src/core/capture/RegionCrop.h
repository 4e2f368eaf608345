#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace kestrum {

// Maps a selection in points onto the pixels of a frozen screen image and
// cuts it out, so a selection on a scaled screen keeps every device pixel.
class RegionCrop {
public:
    RegionCrop() = delete;

    // The selection's pixels: origin at the point origin times the scale
    // (rounded down), width and height the whole part of the scaled size and
    // at least one pixel, clipped to the image. Empty when nothing of the
    // selection lies on the image.
    static QRect devicePixelRect(const QRectF& selectionPoints, qreal scale, const QSize& imageSize);

    // The selection cut out of the frozen image, its device pixel ratio set
    // to the scale (so its size in points is the selection's). A null image
    // when the selection misses the image or the image is null.
    static QImage crop(const QImage& frozen, const QRectF& selectionPoints, qreal scale);
};

} // namespace kestrum
