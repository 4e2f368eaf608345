#pragma once

#include "core/l10n/HsbColor.h"

#include <QWidget>

namespace kestrum {

// The saturation-brightness field of a colour picker: white to the pure hue
// from left to right, darkening to black downwards, with a knob in the
// current colour. A press or a drag reports the pointer position (in the
// field's own coordinates) on every move.
class SaturationBrightnessField : public QWidget {
    Q_OBJECT
public:
    explicit SaturationBrightnessField(QWidget* parent = nullptr);

    void setHsb(const Hsb& hsb);

signals:
    void pressedAt(double x, double y, double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Hsb m_hsb;
};

} // namespace kestrum
