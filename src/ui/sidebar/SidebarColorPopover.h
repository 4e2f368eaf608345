#pragma once

#include "ui/tags/ColorPickerControls.h"
#include "core/l10n/ColorPickerState.h"

#include <QFrame>
#include <QList>

class QLabel;
class QPushButton;

namespace kestrum {

class ColorSwatch;
class HueStrip;
class SaturationBrightnessField;

// The colour popover of a sidebar category or tag row: eighteen swatches,
// the hue strip, the saturation-brightness field and Reset. Every choice,
// also every step of a drag, is reported at once. The category form marks a
// swatch ignoring letter case and stays open on Reset; the tag form marks
// only an exact match, shows Reset only while there is a colour, and closes
// on Reset.
class SidebarColorPopover : public QFrame {
    Q_OBJECT
public:
    enum class Kind { category, tag };
    struct Texts {
        QString title;
        QString reset;
    };

    SidebarColorPopover(Kind kind, const QString& currentHex, const Texts& texts, QWidget* parent = nullptr);

    void popup(QWidget* anchor);

    const ColorPickerState& state() const { return m_state; }
    const QList<ColorSwatch*>& swatches() const { return m_controls->swatches(); }
    HueStrip* hueStrip() const { return m_controls->hueStrip(); }
    SaturationBrightnessField* field() const { return m_controls->field(); }
    // Null for a tag without colour.
    QPushButton* resetButton() const { return m_reset; }

signals:
    void colorChanged(const QString& hex);
    void colorReset();

protected:
    void paintEvent(QPaintEvent* event) override;

private:

    Kind m_kind;
    ColorPickerState m_state;
    ColorPickerControls* m_controls = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace kestrum
