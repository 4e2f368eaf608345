#pragma once

#include "core/l10n/ColorPickerState.h"

#include <QList>
#include <QWidget>

namespace kestrum {

class ColorSwatch;
class HueStrip;
class SaturationBrightnessField;

// The body every colour picker shares: the preset swatches in rows of six, the
// hue strip and the saturation-brightness field, all acting on one picker
// state. Each choice goes through the state; `picked` reports the hex that
// results.
class ColorPickerControls : public QWidget {
    Q_OBJECT
public:
    ColorPickerControls(ColorPickerState& state, Qt::CaseSensitivity swatchMatch, QWidget* parent = nullptr);

    const QList<ColorSwatch*>& swatches() const { return m_swatches; }
    HueStrip* hueStrip() const { return m_hue; }
    SaturationBrightnessField* field() const { return m_field; }

    // Shows the state: the chosen swatch marked, the hue and the field.
    void showState();

signals:
    void picked(const QString& hex);

private:
    void report(const QString& hex);

    ColorPickerState& m_state;
    Qt::CaseSensitivity m_swatchMatch;
    QList<ColorSwatch*> m_swatches;
    HueStrip* m_hue = nullptr;
    SaturationBrightnessField* m_field = nullptr;
};

} // namespace kestrum
