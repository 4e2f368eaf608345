#pragma once

#include "ColorPickerControls.h"
#include "core/l10n/ColorPickerState.h"
#include "core/settings/AppLanguage.h"

#include <QFrame>
#include <QList>

class QPushButton;

namespace kestrum {

class ColorSwatch;
class HueStrip;
class SaturationBrightnessField;

// The colour popover of a tag badge: the tag's name, eighteen swatches, the
// hue strip, the saturation-brightness field and, while the tag has a colour,
// Reset. Each choice is reported once through `applied` (six upper-case
// hexadecimal digits, or "" for Reset); the badge closes the popover then.
class TagBadgeColorPicker : public QFrame {
    Q_OBJECT
public:
    TagBadgeColorPicker(const QString& tagName, const QString& currentHex, AppLanguage language,
                        QWidget* parent = nullptr);

    void popup(const QPoint& globalPos);

    const ColorPickerState& state() const { return m_state; }
    const QList<ColorSwatch*>& swatches() const { return m_controls->swatches(); }
    HueStrip* hueStrip() const { return m_controls->hueStrip(); }
    SaturationBrightnessField* field() const { return m_controls->field(); }
    // Null while the tag has no colour.
    QPushButton* resetButton() const { return m_reset; }

signals:
    void applied(const QString& hex);

protected:
    void paintEvent(QPaintEvent* event) override;

private:

    ColorPickerState m_state;
    ColorPickerControls* m_controls = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace kestrum
