#pragma once

#include "ImageAnnotation.h"

#include <QImage>
#include <QList>

namespace kestrum {

// Flattens annotations into a copy of the picture at its full pixel size:
// unit point (u, v) lands on pixel (u·W, v·H); stroke widths, arrow heads,
// font sizes and box widths are scaled by k = W ÷ the picture's width in
// points (its pixel width over its device pixel ratio; at most 1 point
// counts as 1). Empty text boxes draw nothing.
class AnnotationRenderer {
public:
    AnnotationRenderer() = delete;

    static qreal sizeScale(const QImage& picture);
    // Null for a picture without pixels.
    static QImage render(const QImage& picture, const QList<ImageAnnotation>& annotations);
};

} // namespace kestrum
