#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

namespace kestrum {

class AnnotationEditor;
class InlineTextEdit;
class TextLabelGestures;

// The dark panel that stands in for a text box's label while it is edited:
// a drag strip that moves the box, the text area (as wide as the box, its
// height following the text), a placeholder while the box is empty, and a
// bottom-right corner that scales the box and its font.
class InlineTextEditorPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 16;
    static constexpr int cornerSize = 22;

    InlineTextEditorPanel(AnnotationEditor& editor, TextLabelGestures& labels,
                          std::function<QRectF()> imageRect, QWidget* parent);

    // Follows the edited box: position, width, height, text, font and colour.
    void sync();
    InlineTextEdit* textEdit() const { return m_edit; }
    QUuid boxId() const { return m_boxId; }
    // Asks for the keyboard focus now and once more a little later, for the
    // case where the panel was not in place yet.
    void requestFocus();

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, strip, corner };
    void measure();

    AnnotationEditor& m_editor;
    TextLabelGestures& m_labels;
    std::function<QRectF()> m_imageRect;
    InlineTextEdit* m_edit = nullptr;
    QUuid m_boxId;
    Drag m_drag = Drag::none;
    QPointF m_pressGlobal;
    bool m_syncing = false;
};

} // namespace kestrum
