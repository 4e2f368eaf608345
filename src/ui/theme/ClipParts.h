#pragma once

#include <QRectF>
#include <functional>

class QPainter;

namespace kestrum::ClipParts {

// Runs `draw` once per rectangle of the painter's system clip that meets
// `bounds`, clipped to it, when that clip (the part of a widget being
// repainted) has several rectangles; else once, as it is. Under a clip of
// several rectangles Qt's raster painter draws even a plain blit or an
// opaque fill as spans, and hands a draw of 96 spans or more to its thread
// pool and waits for it; under one rectangle it blits or fills directly.
// Only for painters at one device pixel per logical pixel.
void each(QPainter& painter, const QRectF& bounds, const std::function<void()>& draw);

} // namespace kestrum::ClipParts
