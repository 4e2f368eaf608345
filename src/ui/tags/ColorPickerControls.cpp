/*
 * Lays out the preset swatches, the hue strip and the colour field, and routes presses on them
 * through one picker state held by the caller. The state turns each press into a hex, the controls
 * are redrawn from the state, and the hex is then announced.
 */
#include "ColorPickerControls.h"

#include "ColorSwatch.h"
#include "HueStrip.h"
#include "SaturationBrightnessField.h"
#include "core/l10n/ColorPickerPresets.h"
#include "core/l10n/KestrumTheme.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kestrum {

// Keeps a reference to the state, which must therefore outlive any use of the controls.
ColorPickerControls::ColorPickerControls(ColorPickerState& state, Qt::CaseSensitivity swatchMatch, QWidget* parent)
    : QWidget(parent), m_state(state), m_swatchMatch(swatchMatch)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QStringList presets = ColorPickerPresets::hexes();
    for (int i = 0; i < presets.size(); ++i) {
        auto* swatch = new ColorSwatch(presets[i], this);
        // The hex is captured by value, as the preset list is local to the constructor.
        connect(swatch, &QAbstractButton::clicked, this, [this, hex = presets[i]] {
            report(m_state.chooseSwatch(hex, KestrumTheme::accent()));
        });
        // Six to a row: preset 8 goes to row 8 / 6 = 1, column 8 % 6 = 2.
        grid->addWidget(swatch, i / 6, i % 6, Qt::AlignCenter);
        m_swatches.append(swatch);
    }
    column->addLayout(grid);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(6);
    m_hue = new HueStrip(this);
    m_field = new SaturationBrightnessField(this);
    controls->addWidget(m_hue);
    controls->addWidget(m_field);
    column->addLayout(controls);
    connect(m_hue, &HueStrip::pressedAt, this, [this](double x, double w) { report(m_state.pressHue(x, w)); });
    connect(m_field, &SaturationBrightnessField::pressedAt, this,
            [this](double x, double y, double w, double h) { report(m_state.pressField(x, y, w, h)); });
    // Shows the starting colour without emitting picked, since nothing has been chosen yet.
    showState();
}

void ColorPickerControls::showState()
{
    for (ColorSwatch* swatch : std::as_const(m_swatches))
        swatch->setMarked(m_state.isChosen(swatch->hex(), m_swatchMatch));
    m_hue->setHue(m_state.hsb().hue);
    m_field->setHsb(m_state.hsb());
}

// The controls are updated first, so a receiver of picked finds them showing the new colour.
void ColorPickerControls::report(const QString& hex)
{
    showState();
    emit picked(hex);
}

} // namespace kestrum
