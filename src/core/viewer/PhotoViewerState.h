#pragma once

#include "AnnotationUndoStack.h"
#include "ImageAnnotation.h"
#include "ShapeDrag.h"
#include "ViewerZoom.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <optional>

namespace kestrum {

// Everything one photo viewer knows besides its picture, with the values a
// new viewer starts from. Changed only through AnnotationEditor and its
// gesture handlers; widgets read it to paint.
struct PhotoViewerState {
    static QColor defaultColor() { return QColor(255, 69, 58); }

    ViewerZoom zoom;
    // Edit mode: the tools act on the picture; off, the plain viewer.
    bool isEditing = true;
    QList<ImageAnnotation> annotations;
    AnnotationUndoStack undoStack;
    ImageAnnotationTool selectedTool = ImageAnnotationTool::rect;
    QColor selectedColor = defaultColor();
    qreal lineWidth = 3;
    std::optional<ImageAnnotation> drawingAnnotation;
    QString selectedFontName = ImageAnnotation::systemFontName();
    qreal fontSize = 18;

    // Text boxes.
    std::optional<QPointF> textDragStart;
    bool textDragMoved = false;
    double lastTextClickTime = 0;
    std::optional<QUuid> editingTextID;
    // The box's text when its edit began; absent when the edit made the box.
    std::optional<QString> textEditPrevious;
    qreal textEditorHeight = 40;
    qreal textResizeStartWidth = 260;
    qreal textResizeStartFontSize = 18;
    bool textResizeDragging = false;
    bool textIsBold = false;
    bool textIsItalic = false;
    bool textIsUnderline = false;

    std::optional<QUuid> activeAnnotationID;
    ShapeDragMode shapeDragMode;
    std::optional<ShapeDragState> shapeDragState;

    // The first annotation with the id, or -1.
    qsizetype indexOf(const QUuid& id) const;
    ImageAnnotation* find(const QUuid& id);
    const ImageAnnotation* find(const QUuid& id) const;
    // The text tool is chosen or a box is being edited: the toolbar offers
    // the text style in place of the line width.
    bool isTextContext() const
    {
        return selectedTool == ImageAnnotationTool::text || editingTextID.has_value();
    }
};

} // namespace kestrum
