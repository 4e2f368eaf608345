/*
 * Handles clicks, moves and corner resizing of text labels. A press records the box's position and
 * saves an undo state, drags place the box relative to that position, and the release decides
 * whether it was a click. Progress is kept in the viewer state, so a drag without a press does
 * nothing. Corner resizing has its own sequence, from the first cornerResize to cornerResizeEnd.
 */
#include "TextLabelGestures.h"

#include "AnnotationEditor.h"
#include "AnnotationGeometry.h"

#include <QtMath>
#include <cmath>

namespace kestrum {
namespace {

qreal length(const QPointF& t)
{
    return std::hypot(t.x(), t.y());
}

} // namespace

TextLabelGestures::ClickBehavior TextLabelGestures::clickBehavior() const
{
    const PhotoViewerState& st = m_editor.state();
    if (!st.isEditing)
        return ClickBehavior::none;
    return st.selectedTool == ImageAnnotationTool::text ? ClickBehavior::edit : ClickBehavior::select;
}

void TextLabelGestures::press(qsizetype index)
{
    PhotoViewerState& st = m_editor.state();
    if (index < 0 || index >= st.annotations.size())
        return;
    st.textDragStart = st.annotations.at(index).startUnit;
    st.textDragMoved = false;
    m_editor.saveUndoState();
}

void TextLabelGestures::drag(qsizetype index, const QPointF& t, const QRectF& r)
{
    PhotoViewerState& st = m_editor.state();
    if (!st.textDragStart || index < 0 || index >= st.annotations.size() || r.isEmpty())
        return;
    // Travel of (1, 1) is about 1.41 and leaves the box alone; (2, 0) moves it.
    if (length(t) < dragThreshold)
        return;
    // Stays set until release, so dragging back to the start does not count as a click.
    st.textDragMoved = true;
    // Translation becomes a fraction of the drawn picture: 50 points on a width of 400 shift the
    // box by 0.125.
    const QPointF p(AnnotationGeometry::clamp01(st.textDragStart->x() + t.x() / r.width()),
                    AnnotationGeometry::clamp01(st.textDragStart->y() + t.y() / r.height()));
    st.annotations[index].startUnit = p;
    st.annotations[index].endUnit = p;
}

void TextLabelGestures::release(qsizetype index, const QPointF& t, double now, double doubleClickInterval)
{
    PhotoViewerState& st = m_editor.state();
    const bool isClick = !st.textDragMoved && length(t) < dragThreshold && index >= 0
                         && index < st.annotations.size();
    if (isClick) {
        const double dt = now - st.lastTextClickTime;
        st.lastTextClickTime = now;
        if (dt < doubleClickInterval) {
            editBox(index);
        } else {
            switch (clickBehavior()) {
            case ClickBehavior::select: {
                // Taken before the edit is finished, as the index may no longer fit the list
                // afterwards.
                const QUuid id = st.annotations.at(index).id;
                m_editor.finishTextEditing();
                st.activeAnnotationID = id;
                break;
            }
            case ClickBehavior::edit: editBox(index); break;
            case ClickBehavior::none: break;
            }
        }
    }
    st.textDragMoved = false;
    st.textDragStart.reset();
}

void TextLabelGestures::editBox(qsizetype index)
{
    PhotoViewerState& st = m_editor.state();
    const QUuid id = st.annotations.at(index).id;
    m_editor.finishTextEditing();
    st.selectedTool = ImageAnnotationTool::text;
    st.isEditing = true;
    // Finishing the previous edit may have removed this box.
    if (st.find(id))
        m_editor.startTextEdit(id);
}

void TextLabelGestures::cornerResize(const QUuid& id, const QPointF& t)
{
    PhotoViewerState& st = m_editor.state();
    ImageAnnotation* box = st.find(id);
    if (!box)
        return;
    // The first call of a drag stores the starting values; later calls scale from them, so
    // clamping does not build up.
    if (!st.textResizeDragging) {
        st.textResizeDragging = true;
        m_editor.saveUndoState();
        // Looked up again: if the snapshot shares the list's storage, the old pointer would write
        // into the snapshot, while a non-const lookup detaches the list first.
        box = st.find(id);
        st.textResizeStartWidth = box->boxWidth;
        st.textResizeStartFontSize = box->fontSize;
    }
    qreal ratio = (st.textResizeStartWidth + t.x()) / st.textResizeStartWidth;
    if (std::isnan(ratio) || ratio < minimumRatio)
        ratio = minimumRatio;
    if (ratio > maximumRatio)
        ratio = maximumRatio;
    // From width 260 and font 18, a drag of 130 gives ratio 1.5, so 390 and 27. Each is bounded on
    // its own, so at a limit the proportion can change.
    box->boxWidth = qBound(qreal(60), ratio * st.textResizeStartWidth, qreal(1200));
    box->fontSize = qBound(qreal(6), ratio * st.textResizeStartFontSize, qreal(200));
    st.fontSize = box->fontSize;
}

void TextLabelGestures::cornerResizeEnd()
{
    m_editor.state().textResizeDragging = false;
}

} // namespace kestrum
