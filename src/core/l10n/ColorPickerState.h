#pragma once

#include "HsbColor.h"

#include <QColor>
#include <QString>

namespace kestrum {

// The sliders of a colour picker and the colour they last reported. The
// hue strip and the saturation-brightness field move the sliders; every
// move reports the colour under them as six upper-case hexadecimal digits.
class ColorPickerState {
public:
    // Starts at hue 0, saturation 1, brightness 1; `hexText` is `currentHex`
    // normalised.
    explicit ColorPickerState(const QString& currentHex = QString());

    const Hsb& hsb() const { return m_hsb; }
    const QString& hexText() const { return m_hexText; }

    // Sliders from a colour text; an empty or unreadable text takes
    // `fallback` (the accent colour) instead.
    void syncFromHex(const QString& hex, const QColor& fallback);
    // The colour text of the sliders, kept as hexText.
    QString apply();
    // A press or drag on the hue strip at x of `width`: the hue there.
    QString pressHue(double x, double width);
    // A press or drag on the field: saturation from x, brightness from y
    // (1 at the top, 0 at the bottom).
    QString pressField(double x, double y, double width, double height);
    // A swatch: its text is the colour; the sliders follow.
    QString chooseSwatch(const QString& hex, const QColor& fallback);
    // Reset: no colour.
    QString reset();

    // Whether `swatch` is the colour now chosen.
    bool isChosen(const QString& swatch, Qt::CaseSensitivity cs) const;

private:
    Hsb m_hsb;
    QString m_hexText;
};

} // namespace kestrum
