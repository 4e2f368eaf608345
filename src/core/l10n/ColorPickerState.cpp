/*
 * Keeps a colour picker's hex text and its HSB position together. Presses change the position and
 * rewrite the text from it; a swatch sets the text and moves the position to match.
 */
#include "ColorPickerState.h"

#include "TagPalette.h"

namespace kestrum {

ColorPickerState::ColorPickerState(const QString& currentHex)
    : m_hexText(TagPalette::normalized(currentHex))
{
}

void ColorPickerState::syncFromHex(const QString& hex, const QColor& fallback)
{
    const std::optional<Hsb> parsed = HsbColor::fromHex(hex);
    m_hsb = parsed ? *parsed : HsbColor::fromColor(fallback);
}

QString ColorPickerState::apply()
{
    m_hexText = HsbColor::hexText(m_hsb);
    return m_hexText;
}

QString ColorPickerState::pressHue(double x, double width)
{
    m_hsb.hue = HsbColor::fraction(x, width);
    return apply();
}

QString ColorPickerState::pressField(double x, double y, double width, double height)
{
    m_hsb.saturation = HsbColor::fraction(x, width);
    // y grows downwards but brightness upwards, hence the inversion.
    m_hsb.brightness = 1.0 - HsbColor::fraction(y, height);
    return apply();
}

QString ColorPickerState::chooseSwatch(const QString& hex, const QColor& fallback)
{
    // Kept as given, not rebuilt from HSB, so rounding cannot alter it.
    m_hexText = hex;
    syncFromHex(hex, fallback);
    return m_hexText;
}

QString ColorPickerState::reset()
{
    // The HSB position stays where it was.
    m_hexText.clear();
    return m_hexText;
}

bool ColorPickerState::isChosen(const QString& swatch, Qt::CaseSensitivity cs) const
{
    // Empty text means no colour is chosen, so no swatch is marked.
    return !m_hexText.isEmpty() && TagPalette::normalized(swatch).compare(m_hexText, cs) == 0;
}

} // namespace kestrum
