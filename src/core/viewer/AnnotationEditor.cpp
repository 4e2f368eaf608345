/*
 * Carries out the viewer's editing commands by changing one PhotoViewerState: its annotation list,
 * selection, tool, style fields and undo stack. A text edit opens through either startTextEdit
 * overload, receives its text live in the annotation itself, and closes through finishTextEditing
 * or cancelTextEditing; editingTextID is set for exactly that span and steers what the other
 * commands do. Commands that add, remove or open an annotation take a snapshot first, while style
 * changes and strip drags write straight to the annotation without one.
 */
#include "AnnotationEditor.h"

#include "AnnotationGeometry.h"
#include "ViewerZoom.h"

#include <QtMath>

namespace kestrum {

namespace {
// Reach of a click around a text box's start point, per axis in unit space: on a picture 1000
// points wide, 0.06 is 60 points to either side.
constexpr qreal textClickZone = 0.06;

} // namespace

// Must run before the list changes, because undo puts back the whole list as it stood at this
// call.
void AnnotationEditor::saveUndoState()
{
    m_state.undoStack.push(m_state.annotations);
}

void AnnotationEditor::undo()
{
    if (std::optional<QList<ImageAnnotation>> previous = m_state.undoStack.pop())
        m_state.annotations = *previous;
}

void AnnotationEditor::deleteSelectedAnnotation()
{
    if (!m_state.activeAnnotationID || m_state.editingTextID)
        return;
    saveUndoState();
    const QUuid id = *m_state.activeAnnotationID;
    m_state.annotations.removeIf([&](const ImageAnnotation& a) { return a.id == id; });
    m_state.activeAnnotationID.reset();
}

void AnnotationEditor::deleteCommand()
{
    if (m_state.isEditing && !m_state.editingTextID && m_state.activeAnnotationID)
        deleteSelectedAnnotation();
}

// Each call peels off one layer. With a box being edited in edit mode, the first call cancels the
// edit (which also clears the selection), the second leaves edit mode and the third returns
// dismiss, which changes nothing here and leaves the closing to the caller.
AnnotationEditor::EscapeOutcome AnnotationEditor::escapeCommand()
{
    if (m_state.editingTextID) {
        cancelTextEditing();
        return EscapeOutcome::cancelledTextEdit;
    }
    if (m_state.activeAnnotationID) {
        m_state.activeAnnotationID.reset();
        return EscapeOutcome::deselected;
    }
    if (m_state.isEditing) {
        m_state.isEditing = false;
        return EscapeOutcome::leftEditMode;
    }
    return EscapeOutcome::dismiss;
}

void AnnotationEditor::applyColorToActive(const QColor& color)
{
    // A shape still being drawn takes the colour in preference to the selected one.
    if (m_state.drawingAnnotation) {
        m_state.drawingAnnotation->color = color;
        return;
    }
    if (!m_state.activeAnnotationID)
        return;
    if (ImageAnnotation* a = m_state.find(*m_state.activeAnnotationID))
        a->color = color;
}

void AnnotationEditor::applyLineWidthToActive(qreal width)
{
    if (m_state.drawingAnnotation) {
        m_state.drawingAnnotation->lineWidth = width;
        return;
    }
    if (!m_state.activeAnnotationID)
        return;
    ImageAnnotation* a = m_state.find(*m_state.activeAnnotationID);
    if (a && !a->isText())
        a->lineWidth = width;
}

void AnnotationEditor::applyTextStyleToActive()
{
    // The box being edited wins over the selected one. The style fields are copied as a set, so
    // the state must already hold the new style when this is called.
    const std::optional<QUuid> target = m_state.editingTextID ? m_state.editingTextID : m_state.activeAnnotationID;
    if (!target)
        return;
    ImageAnnotation* a = m_state.find(*target);
    if (!a || !a->isText())
        return;
    a->fontName = m_state.selectedFontName;
    a->fontSize = m_state.fontSize;
    a->isBold = m_state.textIsBold;
    a->isItalic = m_state.textIsItalic;
    a->isUnderline = m_state.textIsUnderline;
    a->color = m_state.selectedColor;
}

void AnnotationEditor::startTextEdit(const QUuid& id)
{
    const ImageAnnotation* found = m_state.find(id);
    if (!found)
        return;
    // A copy, so the lines below do not lean on a pointer into the list while the state changes.
    const ImageAnnotation a = *found;
    saveUndoState();
    m_state.editingTextID = a.id;
    m_state.selectedTool = ImageAnnotationTool::text;
    // A set value, even an empty string, marks an existing box whose text cancelTextEditing
    // restores; an unset one marks a new box, which it removes.
    m_state.textEditPrevious = a.text.value_or(QString());
    // The style fields are loaded from the box because finishTextEditing writes them back;
    // otherwise opening and closing a box would give it the style last used elsewhere.
    m_state.selectedFontName = a.fontName.value_or(ImageAnnotation::systemFontName());
    m_state.fontSize = a.fontSize;
    m_state.selectedColor = a.color;
    m_state.textIsBold = a.isBold;
    m_state.textIsItalic = a.isItalic;
    m_state.textIsUnderline = a.isUnderline;
    m_state.textEditorHeight = newEditorHeight;
}

void AnnotationEditor::startTextEdit(const QPointF& unit)
{
    // Taken before the new box is appended, so undo takes the box away again.
    saveUndoState();
    const ImageAnnotation box = ImageAnnotation::textBox(unit, m_state.selectedColor, m_state.lineWidth,
                                                         m_state.selectedFontName, m_state.fontSize);
    m_state.annotations.append(box);
    m_state.editingTextID = box.id;
    m_state.textEditPrevious.reset();
    m_state.textEditorHeight = newEditorHeight;
}

void AnnotationEditor::finishTextEditing()
{
    if (!m_state.editingTextID)
        return;
    // Only style is written here, since setEditedText has already put the text in place. The
    // finished box becomes the selection.
    if (ImageAnnotation* a = m_state.find(*m_state.editingTextID)) {
        a->fontName = m_state.selectedFontName;
        a->fontSize = m_state.fontSize;
        a->color = m_state.selectedColor;
        a->isBold = m_state.textIsBold;
        a->isItalic = m_state.textIsItalic;
        a->isUnderline = m_state.textIsUnderline;
        m_state.activeAnnotationID = a->id;
    }
    m_state.editingTextID.reset();
    m_state.textEditPrevious.reset();
}

void AnnotationEditor::cancelTextEditing()
{
    if (!m_state.editingTextID)
        return;
    const QUuid id = *m_state.editingTextID;
    if (m_state.textEditPrevious) {
        if (ImageAnnotation* a = m_state.find(id))
            a->text = *m_state.textEditPrevious;
    } else {
        m_state.annotations.removeIf([&](const ImageAnnotation& a) { return a.id == id; });
    }
    m_state.activeAnnotationID.reset();
    m_state.editingTextID.reset();
    m_state.textEditPrevious.reset();
}

void AnnotationEditor::setEditedText(const QString& text)
{
    if (!m_state.editingTextID)
        return;
    if (ImageAnnotation* a = m_state.find(*m_state.editingTextID))
        a->text = text;
}

void AnnotationEditor::setTextEditorHeight(qreal measured)
{
    // A measured height of 12 gives 28, one of 60 stays 60.
    m_state.textEditorHeight = qMax(measured, minimumEditorHeight);
}

void AnnotationEditor::textClick(const QPointF& p, const QRectF& r)
{
    // A click during an edit only commits it; opening or making another box takes a further click.
    if (m_state.editingTextID) {
        finishTextEditing();
        return;
    }
    // Left and top edges inside, right and bottom outside.
    if (r.isEmpty() || p.x() < r.left() || p.y() < r.top() || p.x() >= r.right() || p.y() >= r.bottom())
        return;
    const QPointF u = ViewerZoom::unitPoint(p, r);
    // Searched from the front, so where two boxes start close together the earlier one in the list
    // opens, the reverse of shapeHitTest. With a box starting at x 0.40, a click at 0.45 can open
    // it and one at 0.47 cannot.
    for (const ImageAnnotation& a : std::as_const(m_state.annotations)) {
        if (a.isText() && qAbs(a.startUnit.x() - u.x()) < textClickZone
            && qAbs(a.startUnit.y() - u.y()) < textClickZone) {
            startTextEdit(a.id);
            return;
        }
    }
    startTextEdit(u);
}

void AnnotationEditor::beginEditorStripDrag()
{
    // A repeated call keeps the first start point, which the drag's translation is measured from.
    if (m_state.textDragStart || !m_state.editingTextID)
        return;
    if (const ImageAnnotation* a = m_state.find(*m_state.editingTextID))
        m_state.textDragStart = a->startUnit;
}

void AnnotationEditor::editorStripDrag(const QPointF& t, const QRectF& r)
{
    if (!m_state.textDragStart || !m_state.editingTextID || r.isEmpty())
        return;
    ImageAnnotation* a = m_state.find(*m_state.editingTextID);
    if (!a)
        return;
    // The translation is the total since the drag began, not a step. From x 0.5 on a picture 400
    // points wide, 100 points gives 0.75, and 300 points gives 1.25, held at 1.
    const QPointF p(AnnotationGeometry::clamp01(m_state.textDragStart->x() + t.x() / r.width()),
                    AnnotationGeometry::clamp01(m_state.textDragStart->y() + t.y() / r.height()));
    a->startUnit = p;
    a->endUnit = p;
}

void AnnotationEditor::endEditorStripDrag()
{
    m_state.textDragStart.reset();
}

void AnnotationEditor::chooseTool(ImageAnnotationTool tool)
{
    if (tool != ImageAnnotationTool::text && m_state.editingTextID)
        finishTextEditing();
    // Cleared after finishTextEditing, which selects the box it closes.
    m_state.activeAnnotationID.reset();
    m_state.selectedTool = tool;
}

bool AnnotationEditor::done()
{
    // Does nothing when no edit is open. It has to come before the selection is cleared, as it may
    // set one.
    finishTextEditing();
    const bool save = !m_state.annotations.isEmpty();
    m_state.isEditing = false;
    m_state.activeAnnotationID.reset();
    return save;
}

} // namespace kestrum
