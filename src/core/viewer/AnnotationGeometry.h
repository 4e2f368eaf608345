#pragma once

#include "ImageAnnotation.h"
#include "ShapeHandle.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <optional>

namespace kestrum {

// Hit tests, handles and the move and resize rules of shapes, in unit space
// (R is the picture's rectangle in canvas points where a tolerance is in
// points). Text boxes are never hit here and have no handles.
class AnnotationGeometry {
public:
    AnnotationGeometry() = delete;

    static constexpr qreal boxHitGrowth = 0.012;
    static constexpr qreal lineHitDistance = 0.02;
    static constexpr qreal handleCatchRadius = 14;
    static constexpr qreal moveDeadZone = 0.0015;
    static constexpr qreal minimumBoxSide = 0.01;
    static constexpr qreal drawThreshold = 3;

    static qreal clamp01(qreal v) { return qMin(qMax(v, qreal(0)), qreal(1)); }
    static bool hits(const ImageAnnotation& a, const QPointF& u);
    // The topmost shape hit (the list is searched from its end), or nothing.
    static std::optional<qsizetype> shapeHitTest(const QList<ImageAnnotation>& annotations, const QPointF& u);
    static QMap<ShapeHandle, QPointF> handleUnitPositions(const ImageAnnotation& a);
    // The nearest handle within 14 canvas points, or nothing.
    static std::optional<ShapeHandle> handleHitTest(const QPointF& u, const ImageAnnotation& a,
                                                    const QRectF& imageRect);
    // Whether a drag from the gesture's start to `u` passed the dead zone.
    static bool beyondDeadZone(const QPointF& gestureStart, const QPointF& u);
    // Both points shifted by `delta` from where they were at the drag's
    // start, then pushed back so the shape stays inside the picture.
    static void moveBy(ImageAnnotation& a, const QPointF& startAtPress, const QPointF& endAtPress,
                       const QPointF& delta);
    // Drags `handle` to `u` (clamped to the picture); a box keeps its
    // opposite corner, at least 0.01 per side and its normal form.
    static void resize(ImageAnnotation& a, ShapeHandle handle, const QPointF& u);
    // A rectangle or ellipse with its start at the top left.
    static void normalize(ImageAnnotation& a);
};

} // namespace kestrum
