#pragma once

#include <QPointF>
#include <QRectF>
#include <QUuid>

namespace kestrum {

class AnnotationEditor;

// The gestures on a finished text box's label and its corner handle: a press
// (which always pushes a snapshot), a drag past 2 points that moves the box,
// a click that selects or edits it by the click behaviour, a double click
// that edits it in any mode, and the corner drag that scales width and font
// together. Translations are in canvas points.
class TextLabelGestures {
public:
    enum class ClickBehavior { none, select, edit };

    static constexpr qreal dragThreshold = 2;
    static constexpr qreal minimumRatio = 0.25;
    static constexpr qreal maximumRatio = 4;

    explicit TextLabelGestures(AnnotationEditor& editor) : m_editor(editor) {}

    // What a single click on a label does in the viewer's current mode.
    ClickBehavior clickBehavior() const;

    void press(qsizetype index);
    void drag(qsizetype index, const QPointF& translation, const QRectF& imageRect);
    // `now` in seconds; `doubleClickInterval` the system's, in seconds.
    void release(qsizetype index, const QPointF& translation, double now, double doubleClickInterval);

    void cornerResize(const QUuid& id, const QPointF& translation);
    void cornerResizeEnd();

private:
    void editBox(qsizetype index);

    AnnotationEditor& m_editor;
};

} // namespace kestrum
