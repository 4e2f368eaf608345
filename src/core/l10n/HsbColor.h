#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace kestrum {

// Hue, saturation and brightness, each a fraction 0...1 (hue of the full
// circle). The colour pickers keep their sliders in this form.
struct Hsb {
    double hue = 0.0;
    double saturation = 1.0;
    double brightness = 1.0;
};

// sRGB components, each 0...1.
struct Rgb {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
};

// The colour arithmetic of the colour pickers (tags window and library
// sidebar), in double precision. QColor keeps 16-bit channels, which moves a
// truncated component by one at the boundaries, so nothing here goes through
// QColor's own HSV.
class HsbColor {
public:
    HsbColor() = delete;

    // The standard HSB-to-RGB conversion; a hue of 1 is red again.
    static Rgb toRgb(const Hsb& hsb);
    // The standard RGB-to-HSB conversion: a grey has hue 0 and saturation 0,
    // black has brightness 0.
    static Hsb fromRgb(const Rgb& rgb);

    // One component as the pickers report it: times 255, cut toward zero
    // (0.5 gives 127), limited to 0...255.
    static int component255(double value);
    // "%02X%02X%02X" of the three truncated components: six upper-case
    // digits, no "#".
    static QString hexText(const Rgb& rgb);
    static QString hexText(const Hsb& hsb);

    // The colour of a colour text (TagPalette::normalized, then exactly six
    // hexadecimal digits), as HSB; nothing for anything else.
    static std::optional<Hsb> fromHex(const QString& hex);
    static Hsb fromColor(const QColor& color);

    // A pointer position along a strip of `length` as a fraction, limited to
    // 0...1 (0 for an empty strip).
    static double fraction(double position, double length);
};

} // namespace kestrum
