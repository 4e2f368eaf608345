/*
 * Converts between colour text, RGB and HSB for the pickers. Text is parsed to 8-bit channels and
 * passes through fromRgb to become slider values; the way back runs through toRgb and
 * component255. The arithmetic is stateless.
 */
#include "HsbColor.h"

#include "HexColor.h"

#include <algorithm>
#include <cmath>

namespace kestrum {

Rgb HsbColor::toRgb(const Hsb& hsb)
{
    const double s = std::clamp(hsb.saturation, 0.0, 1.0);
    const double v = std::clamp(hsb.brightness, 0.0, 1.0);
    // Hue is scaled to six sectors, with f the position inside one. Hue 0.5 at full saturation and
    // brightness gives sector 3, f 0, p 0 and q 1, so RGB is 0, 1, 1.
    const double h6 = std::clamp(hsb.hue, 0.0, 1.0) * 6.0;
    const double whole = std::floor(h6);
    const double f = h6 - whole;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    // Hue 1 gives sector 6, which the remainder folds back to 0.
    switch (int(whole) % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

Hsb HsbColor::fromRgb(const Rgb& rgb)
{
    const double r = rgb.red, g = rgb.green, b = rgb.blue;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    Hsb out;
    out.brightness = max;
    // Black has max 0, so the test avoids dividing by zero.
    out.saturation = max > 0.0 ? delta / max : 0.0;
    if (delta <= 0.0) {
        out.hue = 0.0;
        return out;
    }
    double h;
    if (max == r)
        h = (g - b) / delta;
    else if (max == g)
        h = 2.0 + (b - r) / delta;
    else
        h = 4.0 + (r - g) / delta;
    // Red as the maximum with blue above green gives a negative hue: RGB 1, 0, 0.5 yields -0.5 /
    // 6, about -0.083, and adding a full turn makes it 0.917.
    h /= 6.0;
    if (h < 0.0)
        h += 1.0;
    out.hue = h;
    return out;
}

int HsbColor::component255(double value)
{
    // A colour taken from a colour text and converted back lands a hair
    // below the whole number it came from (121.99999999 for 122); that is
    // rounding noise, not a smaller value.
    const double scaled = value * 255.0 + 1e-9;
    return std::clamp(int(std::trunc(scaled)), 0, 255);
}

QString HsbColor::hexText(const Rgb& rgb)
{
    return QString::asprintf("%02X%02X%02X", component255(rgb.red), component255(rgb.green),
                             component255(rgb.blue));
}

QString HsbColor::hexText(const Hsb& hsb)
{
    return hexText(toRgb(hsb));
}

std::optional<Hsb> HsbColor::fromHex(const QString& hex)
{
    const std::optional<QColor> color = colorFromHex(hex);
    if (!color)
        return std::nullopt;
    // Exact 8-bit values over 255 (QColor's float accessors are 16-bit).
    return fromRgb({color->red() / 255.0, color->green() / 255.0, color->blue() / 255.0});
}

Hsb HsbColor::fromColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return fromRgb({rgb.redF(), rgb.greenF(), rgb.blueF()});
}

double HsbColor::fraction(double position, double length)
{
    // Written as a negation so that a NaN length also gives 0.
    if (!(length > 0.0))
        return 0.0;
    return std::clamp(position / length, 0.0, 1.0);
}

} // namespace kestrum
