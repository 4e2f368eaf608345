#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace kestrum {

// The overlay's content: the frozen screen dimmed by 20 %, the focus block
// under the pointer before a drag, the selection while dragging. A drag is
// answered once: after an accepted drag or a cancel the view ignores all
// further input, so a second drag can never start a second capture.
class SelectionView : public QWidget {
    Q_OBJECT
public:
    explicit SelectionView(QWidget* parent = nullptr);

    // The screen as it was when the overlay opened; its device pixel ratio
    // tells how it maps onto the view.
    void setFrozenScreen(const QImage& image);

    std::optional<QRectF> selection() const;
    std::optional<QPointF> hoverPoint() const { return m_hover; }
    bool isAnswered() const { return m_answered; }

signals:
    // A drag whose width and height both exceed ten points, in view points.
    void selectionAccepted(const QRectF& selection);
    // Escape, a click, a drag of ten points or less on a side.
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointF clamped(QPointF p) const;
    void answer(std::optional<QRectF> accepted);

    QImage m_frozen;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_current;
    std::optional<QPointF> m_hover;
    bool m_answered = false;
};

} // namespace kestrum
