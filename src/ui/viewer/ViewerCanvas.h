#pragma once

#include "InlineTextEditorPanel.h"

#include <QImage>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

namespace kestrum {

class AnnotationEditor;
class ShapeGesture;
class TextLabelGestures;
struct ImageAnnotation;

// The picture with its annotations, zoomed and panned, and the input over
// it: in edit mode the shape drag or the text click by the chosen tool, the
// gestures of text labels, and outside edit mode pan, double-click zoom and
// (where the platform delivers it) pinch. Paints the state it is given and
// reports every change through changed().
class ViewerCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int panThreshold = 10;
    static constexpr int cornerHandleHitSize = 17;

    ViewerCanvas(const QImage& image, AnnotationEditor& editor, ShapeGesture& shapes, TextLabelGestures& labels,
                 QWidget* parent = nullptr);

    // The picture as drawn now, in canvas points.
    QRectF imageRect() const;
    QSizeF displaySize() const;
    // A text box's label on the canvas (its whole rectangle takes clicks).
    QRectF labelRect(const ImageAnnotation& a) const;
    QRectF cornerHandleRect(const ImageAnnotation& a) const;
    InlineTextEditorPanel* editorPanel() const { return m_panel; }

    // Follows the state: the editor panel comes, goes and moves; repaints.
    void sync();

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Press { none, shape, textTap, label, corner, pan };
    // Topmost label under p (the one being edited has none), or -1.
    qsizetype labelAt(const QPointF& p) const;
    std::optional<QUuid> cornerAt(const QPointF& p) const;
    void press(const QPointF& p, bool doubleClick);
    void updateHoverCursor(const QPointF& p);

    QImage m_image;
    AnnotationEditor& m_editor;
    ShapeGesture& m_shapes;
    TextLabelGestures& m_labels;
    QPointer<InlineTextEditorPanel> m_panel;

    Press m_press = Press::none;
    QPointF m_pressPos;
    qsizetype m_labelIndex = -1;
    QUuid m_cornerId;
    bool m_panning = false;
    qreal m_pinch = 1;
};

} // namespace kestrum
