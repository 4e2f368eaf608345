#pragma once

#include "ImageAnnotation.h"

#include <QRectF>

class QPainter;

namespace kestrum {

// Draws one shape over a picture occupying `picture` (canvas points on
// screen, pixels in a saved file); strokes are `scale` times the shape's
// width (1 on screen, where widths keep their size at every zoom; k in a
// file). Text boxes are drawn by TextBoxLayout, not here.
class AnnotationPainter {
public:
    enum class Surface { screen, file };

    AnnotationPainter() = delete;

    static constexpr qreal fillOpacity = 0.15;
    static constexpr qreal arrowHeadExtra = 12;

    static void paintShape(QPainter& painter, const ImageAnnotation& a, const QRectF& picture, qreal scale,
                           Surface surface);
    // The dashed frame and the handles of a selected shape, on screen.
    static void paintSelection(QPainter& painter, const ImageAnnotation& a, const QRectF& picture,
                               const QColor& accent);
    // The two wing ends of an arrow from `tail` to `head` with head length k.
    static std::pair<QPointF, QPointF> arrowWings(const QPointF& tail, const QPointF& head, qreal k);
};

} // namespace kestrum
