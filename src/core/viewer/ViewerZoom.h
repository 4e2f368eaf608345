#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace kestrum {

// Zoom and pan of the picture in the viewer's canvas (points, origin at the
// canvas's top-left corner). The picture is fitted into the canvas at zoom 1
// and zoomed about its centre; `offset` moves its centre away from the
// canvas centre, within limits that keep a zoomed picture covering the
// canvas. `lastScale` and `lastOffset` hold the values after the last
// finished zoom or pan, from which the next pinch or pan drag starts.
struct ViewerZoom {
    static constexpr qreal maxZoom = 8;
    static constexpr qreal toggleThreshold = 1.001;
    static constexpr qreal toggleZoomIn = 2.5;
    static constexpr qreal wheelStep = 0.12;
    static constexpr qreal preciseStep = 0.03;
    static constexpr qreal pillStep = 0.15;

    qreal scale = 1;
    QPointF offset;
    qreal lastScale = 1;
    QPointF lastOffset;

    // The picture fitted into the canvas, keeping its aspect ratio (small
    // pictures are enlarged). Empty for an empty canvas or picture.
    static QSizeF displaySize(const QSizeF& canvas, const QSizeF& picture);
    // The picture as drawn now.
    QRectF imageRect(const QSizeF& canvas, const QSizeF& display) const;
    // How far the centre may move each way at the current zoom.
    QPointF panLimit(const QSizeF& canvas, const QSizeF& display) const;
    void clampOffset(const QSizeF& canvas, const QSizeF& display);

    // A pinch: `magnification` times the zoom at its start; the offset is
    // pulled inside the new limits.
    void pinch(qreal magnification, const QSizeF& canvas, const QSizeF& display);
    // A pan drag by `translation` from the offset at its start.
    void pan(const QPointF& translation, const QSizeF& canvas, const QSizeF& display);
    // The end of a pinch or pan.
    void finishGesture();
    // Double click: back to 1 from any zoom, else 2.5, always centred.
    void toggle();
    // The scroll wheel; `precise` for touchpads. Zero does nothing.
    void scroll(qreal deltaY, bool precise, const QSizeF& canvas, const QSizeF& display);
    // The zoom pill: scale by (1 + step) within [1, 8]; the offset stays.
    void step(qreal step);
    // Actual size: zoom 1, centred.
    void reset();

    // Canvas point to unit point of the picture and back.
    static QPointF unitPoint(const QPointF& canvasPoint, const QRectF& imageRect);
    static QPointF canvasPoint(const QPointF& unitPoint, const QRectF& imageRect);
};

} // namespace kestrum
