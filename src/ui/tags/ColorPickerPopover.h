#pragma once

#include "core/l10n/ColorPickerState.h"
#include "ui/tags/ColorPickerControls.h"

#include <QFrame>
#include <QList>

class QPushButton;
class QVBoxLayout;

namespace kestrum {

class ColorSwatch;
class HueStrip;
class SaturationBrightnessField;

// What the colour popovers share: a popup on the popover surface, deleted
// when closed, holding the picker's state, its controls (swatches, hue strip,
// saturation-brightness field) and, where shown, a Reset button. Subclasses
// lay them out and say what a choice means.
class ColorPickerPopover : public QFrame {
    Q_OBJECT
public:
    const ColorPickerState& state() const { return m_state; }
    const QList<ColorSwatch*>& swatches() const { return m_controls->swatches(); }
    HueStrip* hueStrip() const { return m_controls->hueStrip(); }
    SaturationBrightnessField* field() const { return m_controls->field(); }
    // Null where the popover shows no Reset.
    QPushButton* resetButton() const { return m_reset; }

protected:
    ColorPickerPopover(const QString& currentHex, int width, QWidget* parent);

    // A faint line across the popover.
    QFrame* addSeparator(QVBoxLayout* column);

    void paintEvent(QPaintEvent* event) override;

    ColorPickerState m_state;
    ColorPickerControls* m_controls = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace kestrum
