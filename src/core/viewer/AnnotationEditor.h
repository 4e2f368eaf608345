#pragma once

#include "PhotoViewerState.h"

namespace kestrum {

// The editing commands of the photo viewer over its state: the undo history,
// Delete and Escape, the style changes applied to the active annotation, the
// text-box edit cycle and the toolbar's mode and tool changes. The drag on
// the picture is ShapeGesture's, the gestures on text labels
// TextLabelGestures'. Main thread only.
class AnnotationEditor {
public:
    enum class EscapeOutcome { cancelledTextEdit, deselected, leftEditMode, dismiss };

    static constexpr qreal newEditorHeight = 40;
    static constexpr qreal minimumEditorHeight = 28;

    PhotoViewerState& state() { return m_state; }
    const PhotoViewerState& state() const { return m_state; }

    // Undo history.
    void saveUndoState();
    void undo();

    // Removes the selected annotation (not while a box is being edited).
    void deleteSelectedAnnotation();
    // The Delete key: only in edit mode with a selection and no text edit.
    void deleteCommand();
    // Cancels an edit, else deselects, else leaves edit mode, else asks to
    // close the viewer.
    EscapeOutcome escapeCommand();

    void applyColorToActive(const QColor& color);
    void applyLineWidthToActive(qreal width);
    void applyTextStyleToActive();

    // Text boxes: open an existing one, make one at a unit point, commit and
    // cancel the edit in progress.
    void startTextEdit(const QUuid& id);
    void startTextEdit(const QPointF& unit);
    void finishTextEditing();
    void cancelTextEditing();
    // The live text of the box being edited (the inline editor writes here).
    void setEditedText(const QString& text);
    void setTextEditorHeight(qreal measured);
    // A click with the text tool at a canvas point, R the picture's rectangle.
    void textClick(const QPointF& canvasPoint, const QRectF& imageRect);
    // Moves the edited box by the editor's drag strip (no threshold, no
    // snapshot: the one taken when the edit began covers it).
    void beginEditorStripDrag();
    void editorStripDrag(const QPointF& translation, const QRectF& imageRect);
    void endEditorStripDrag();

    // Toolbar.
    void chooseTool(ImageAnnotationTool tool);
    // Done: ends an edit and the edit mode; true when the annotations should
    // be saved (the list is not empty).
    bool done();
    void enterEditMode() { m_state.isEditing = true; }

private:
    PhotoViewerState m_state;
};

} // namespace kestrum
