#pragma once

#include <QPointF>
#include <QUuid>

#include "ShapeHandle.h"
#include <QRectF>

namespace kestrum {

class AnnotationEditor;

// The one drag on the picture with a shape tool: a press on empty picture
// draws a new shape, a press on a shape selects and moves it, a press near
// one of its handles resizes it. Points are canvas points; R is the
// picture's rectangle when the event arrives.
class ShapeGesture {
public:
    explicit ShapeGesture(AnnotationEditor& editor) : m_editor(editor) {}

    // Every move of the pressed pointer, the press itself included, with the
    // press location `s` and the current one `p`.
    void change(const QPointF& s, const QPointF& p, const QRectF& imageRect);
    void end(const QPointF& s, const QPointF& p);

private:
    void moveAnnotation(const QUuid& id, const QPointF& pu);
    void resizeAnnotation(const QUuid& id, ShapeHandle handle, const QPointF& pu);

    AnnotationEditor& m_editor;
};

} // namespace kestrum
