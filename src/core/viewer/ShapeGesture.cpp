/*
 * Turns one pointer drag into a new, moved or resized shape. The first accepted change picks the
 * mode from what lies under the press and keeps it in the viewer state; later changes follow that
 * mode until end clears it. Moves and resizes edit the annotation in place, while a drawn shape
 * waits in drawingAnnotation and joins the list only on release.
 */
#include "ShapeGesture.h"

#include "AnnotationEditor.h"
#include "AnnotationGeometry.h"
#include "ViewerZoom.h"

#include <QtMath>

namespace kestrum {

void ShapeGesture::change(const QPointF& s, const QPointF& p, const QRectF& r)
{
    PhotoViewerState& st = m_editor.state();
    using Kind = ShapeDragMode::Kind;
    if (r.isEmpty())
        return;
    // While no shape has been grabbed, points off the picture are skipped, so a drawn shape keeps
    // its last end inside. A move or resize may go on past the edge.
    if ((st.shapeDragMode.kind == Kind::none || st.shapeDragMode.kind == Kind::draw) && !r.contains(p))
        return;
    const QPointF su = ViewerZoom::unitPoint(s, r);
    const QPointF pu = ViewerZoom::unitPoint(p, r);

    if (!st.drawingAnnotation && st.shapeDragMode.kind == Kind::none) {
        // Tested at the press, not at the current point, so a fast first move still grabs the
        // shape that was pressed.
        const std::optional<qsizetype> hit = AnnotationGeometry::shapeHitTest(st.annotations, su);
        if (!hit) {
            st.shapeDragMode = ShapeDragMode::draw();
            st.drawingAnnotation = ImageAnnotation::shape(st.selectedTool, su, pu, st.selectedColor, st.lineWidth);
            return;
        }
        const ImageAnnotation& a = st.annotations.at(*hit);
        const std::optional<ShapeHandle> handle = AnnotationGeometry::handleHitTest(su, a, r);
        st.shapeDragMode = handle ? ShapeDragMode::resize(a.id, *handle) : ShapeDragMode::move(a.id);
        st.shapeDragState = ShapeDragState{su, a.startUnit, a.endUnit, false};
        st.activeAnnotationID = a.id;
        return;
    }

    switch (st.shapeDragMode.kind) {
    case Kind::none: break;
    case Kind::draw:
        if (st.drawingAnnotation)
            st.drawingAnnotation->endUnit = pu;
        break;
    case Kind::move: moveAnnotation(st.shapeDragMode.id, pu); break;
    case Kind::resize: resizeAnnotation(st.shapeDragMode.id, st.shapeDragMode.handle, pu); break;
    }
}

void ShapeGesture::moveAnnotation(const QUuid& id, const QPointF& pu)
{
    PhotoViewerState& st = m_editor.state();
    if (!st.find(id) || !st.shapeDragState)
        return;
    // Until the pointer leaves the dead zone nothing is changed or saved, so a plain click only
    // selects.
    if (!AnnotationGeometry::beyondDeadZone(st.shapeDragState->gestureStartUnit, pu))
        return;
    // Saved before the first change, so that the snapshot holds the shape as it was.
    if (!st.shapeDragState->didSaveUndo) {
        m_editor.saveUndoState();
        st.shapeDragState->didSaveUndo = true;
    }
    // Always offset from the points at the press: from 0.40 to 0.55 is a shift of 0.15, however
    // many events came between.
    AnnotationGeometry::moveBy(*st.find(id), st.shapeDragState->annStartUnit, st.shapeDragState->annEndUnit,
                               pu - st.shapeDragState->gestureStartUnit);
}

void ShapeGesture::resizeAnnotation(const QUuid& id, ShapeHandle handle, const QPointF& pu)
{
    PhotoViewerState& st = m_editor.state();
    if (!st.find(id) || !st.shapeDragState)
        return;
    if (!AnnotationGeometry::beyondDeadZone(st.shapeDragState->gestureStartUnit, pu))
        return;
    if (!st.shapeDragState->didSaveUndo) {
        m_editor.saveUndoState();
        st.shapeDragState->didSaveUndo = true;
    }
    AnnotationGeometry::resize(*st.find(id), handle, pu);
}

void ShapeGesture::end(const QPointF& s, const QPointF& p)
{
    PhotoViewerState& st = m_editor.state();
    using Kind = ShapeDragMode::Kind;
    if (st.shapeDragMode.kind == Kind::none)
        return;
    if (st.shapeDragMode.kind == Kind::draw && st.drawingAnnotation) {
        // Measured in canvas points, so zoom does not alter the threshold. A shorter drag adds no
        // shape and no snapshot.
        const qreal d = std::hypot(p.x() - s.x(), p.y() - s.y());
        if (d >= AnnotationGeometry::drawThreshold) {
            ImageAnnotation shape = *st.drawingAnnotation;
            AnnotationGeometry::normalize(shape);
            // The style current at the release, not at the press.
            shape.color = st.selectedColor;
            shape.lineWidth = st.lineWidth;
            m_editor.saveUndoState();
            st.annotations.append(shape);
            st.activeAnnotationID = shape.id;
        }
        st.drawingAnnotation.reset();
    }
    st.shapeDragMode = ShapeDragMode::none();
    st.shapeDragState.reset();
}

} // namespace kestrum
