#pragma once

#include "core/viewer/ColorPickerModel.h"

#include <QColor>
#include <QWidget>

namespace kestrum {

// The viewer's colour popover: sixteen preset swatches, a saturation and
// brightness field and a hue strip. Every change, also while dragging, is
// reported at once through colorPicked.
class ColorPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 226;

    explicit ColorPopover(QWidget* parent = nullptr);

    // Shows the popover below `anchor` with its controls taken from `color`.
    void popup(const QColor& color, const QPoint& globalTopLeft);
    // The bound colour changed elsewhere.
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    const ColorPickerModel& model() const { return m_model; }

    QRect presetRect(int index) const;
    QRect fieldRect() const;
    QRect hueRect() const;

signals:
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, field, hue };
    void pick(const QColor& color);
    void dragTo(const QPointF& p);

    ColorPickerModel m_model;
    QColor m_color;
    Drag m_drag = Drag::none;
};

} // namespace kestrum
