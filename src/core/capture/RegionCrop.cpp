/*
 * Turns a selection in points into whole device pixels, which crop() then copies out of the frozen
 * image.
 */
#include "RegionCrop.h"

#include <algorithm>
#include <cmath>

namespace kestrum {

namespace {

// Products such as 0.1 × 3 land a hair below the whole number they mean.
constexpr double kRoundingSlack = 1e-6;

int wholePart(double v)
{
    // The floor also rounds negative origins down: -0.5 becomes -1, where the cast alone would
    // give 0.
    return static_cast<int>(std::floor(v + kRoundingSlack));
}

} // namespace

QRect RegionCrop::devicePixelRect(const QRectF& selectionPoints, qreal scale, const QSize& imageSize)
{
    // Written as a negation so that a NaN scale is rejected too.
    if (!(scale > 0) || imageSize.isEmpty())
        return {};
    const QRectF r = selectionPoints.normalized();
    const QRect pixels(wholePart(r.x() * scale), wholePart(r.y() * scale),
                       std::max(1, wholePart(r.width() * scale)), std::max(1, wholePart(r.height() * scale)));
    // Clipping last lets a selection beside the image end empty despite the one-pixel minimum.
    return pixels.intersected(QRect(QPoint(0, 0), imageSize));
}

QImage RegionCrop::crop(const QImage& frozen, const QRectF& selectionPoints, qreal scale)
{
    if (frozen.isNull())
        return {};
    const QRect pixels = devicePixelRect(selectionPoints, scale, frozen.size());
    if (pixels.isEmpty())
        return {};
    QImage out = frozen.copy(pixels);
    out.setDevicePixelRatio(scale);
    return out;
}

} // namespace kestrum
