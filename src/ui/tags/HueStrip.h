#pragma once

#include <QWidget>

namespace kestrum {

// The hue strip of a colour picker: a capsule of the hue circle from red to
// red, with a white knob at the current hue. A press or a drag reports the
// pointer's x (in the strip's own coordinates) on every move.
class HueStrip : public QWidget {
    Q_OBJECT
public:
    explicit HueStrip(QWidget* parent = nullptr);

    void setHue(double hue);
    double hue() const { return m_hue; }

signals:
    void pressedAt(double x, double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double m_hue = 0.0;
};

} // namespace kestrum
