/*
 * Checks the conversion between six-digit hex text and hue, saturation and brightness held as
 * fractions from 0 to 1, and the picker state that works with these values. Reading keeps double
 * precision, while reporting cuts each channel to a whole number from 0 to 255. The picker tests
 * run a sequence of calls on one object, so a press starts from the values the previous call left
 * behind.
 */
#include "core/l10n/ColorPickerPresets.h"
#include "core/l10n/ColorPickerState.h"
#include "core/l10n/HsbColor.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(HsbColor, ReportsTruncatedUpperCaseHex)
{
    struct Case {
        Hsb hsb;
        const char* hex;
    };
    // The last row traced: hue 0.25 lies half-way between yellow and green, so green stays at 1,
    // red is 0.75 and blue is 1 - 0.5 = 0.5. Times 255 that is 191.25, 255 and 127.5, cut to BF,
    // FF and 7F.
    const Case cases[] = {
        {{0.0, 1.0, 1.0}, "FF0000"},
        {{1.0, 1.0, 1.0}, "FF0000"},       // the right end of the hue strip is red again
        {{1.0 / 3.0, 1.0, 1.0}, "00FF00"},
        {{2.0 / 3.0, 1.0, 1.0}, "0000FF"},
        {{0.5, 1.0, 1.0}, "00FFFF"},
        {{0.0, 0.0, 1.0}, "FFFFFF"},       // top-left corner of the field
        {{0.7, 0.4, 0.0}, "000000"},       // bottom edge
        {{0.0, 0.0, 0.5}, "7F7F7F"},       // 127.5 is cut to 127, not rounded
        {{0.0, 1.0, 0.5}, "7F0000"},
        {{1.0 / 12.0, 1.0, 1.0}, "FF7F00"}, // half-way between red and yellow
        {{0.25, 0.5, 1.0}, "BFFF7F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HsbColor::hexText(c.hsb), QString(c.hex))
            << c.hsb.hue << " " << c.hsb.saturation << " " << c.hsb.brightness;
    }
}

TEST(HsbColor, ReadsHueSaturationBrightness)
{
    struct Case {
        const char* hex;
        double hue, saturation, brightness;
    };
    const Case cases[] = {
        {"FF0000", 0.0, 1.0, 1.0},
        {"00FF00", 1.0 / 3.0, 1.0, 1.0},
        {"#0000ff", 2.0 / 3.0, 1.0, 1.0},
        {"FFFFFF", 0.0, 0.0, 1.0},
        {"000000", 0.0, 0.0, 0.0},
        {"808080", 0.0, 0.0, 128.0 / 255.0},
        {"FF00FF", 5.0 / 6.0, 1.0, 1.0},
        {"  7F0000\n", 0.0, 1.0, 127.0 / 255.0},
    };
    for (const Case& c : cases) {
        const std::optional<Hsb> hsb = HsbColor::fromHex(c.hex);
        ASSERT_TRUE(hsb) << c.hex;
        // 1e-12 is far finer than float precision, so a hue such as 1/3 passes only if it is
        // computed in double.
        EXPECT_NEAR(hsb->hue, c.hue, 1e-12) << c.hex;
        EXPECT_NEAR(hsb->saturation, c.saturation, 1e-12) << c.hex;
        EXPECT_NEAR(hsb->brightness, c.brightness, 1e-12) << c.hex;
    }
    for (const char* bad : {"", "12345", "1234567", "GG0000", "##FF0000", "FF 000"})
        EXPECT_FALSE(HsbColor::fromHex(bad)) << bad;
}

TEST(HsbColor, EveryColourSurvivesTheRoundTrip)
{
    // A colour read into the sliders and reported again without a drag is
    // the same colour: the truncation must not lose one on rounding noise.
    QStringList colours = ColorPickerPresets::hexes();
    colours << "010203" << "FEFDFC" << "7A7A7A" << "00FE01" << "123456" << "ABCDEF";
    // Steps of 5 add 52 colours; v = 5 gives 5, 250 and 35, which is "05FA23".
    for (int v = 0; v < 256; v += 5)
        colours << QString::asprintf("%02X%02X%02X", v, 255 - v, (v * 7) % 256);
    for (const QString& hex : colours) {
        const std::optional<Hsb> hsb = HsbColor::fromHex(hex);
        ASSERT_TRUE(hsb) << hex.toStdString();
        EXPECT_EQ(HsbColor::hexText(*hsb), hex.toUpper()) << hex.toStdString();
    }
}

TEST(HsbColor, PointerFractionsAreLimited)
{
    // -5 / 200 and 260 / 200 would be -0.025 and 1.3, so both are limited to the range 0 to 1. An
    // extent of 0 gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(HsbColor::fraction(-5, 200), 0.0);
    EXPECT_DOUBLE_EQ(HsbColor::fraction(0, 200), 0.0);
    EXPECT_DOUBLE_EQ(HsbColor::fraction(50, 200), 0.25);
    EXPECT_DOUBLE_EQ(HsbColor::fraction(200, 200), 1.0);
    EXPECT_DOUBLE_EQ(HsbColor::fraction(260, 200), 1.0);
    EXPECT_DOUBLE_EQ(HsbColor::fraction(10, 0), 0.0);
}

TEST(HsbColor, ComponentsAreCutTowardZero)
{
    EXPECT_EQ(HsbColor::component255(0.5), 127);
    EXPECT_EQ(HsbColor::component255(1.0), 255);
    EXPECT_EQ(HsbColor::component255(0.0), 0);
    EXPECT_EQ(HsbColor::component255(0.999), 254);
    // 122.0 / 255.0 times 255 can land just below 122 in floating point, where a bare cut would
    // give 121, so the conversion has to absorb that noise before truncating.
    EXPECT_EQ(HsbColor::component255(122.0 / 255.0), 122);
}

TEST(ColorPickerPresets, EighteenSwatchesInOrder)
{
    const QStringList expected{"007AFF", "FF3B30", "FF9500", "FFCC00", "34C759", "00C7BE",
                               "AF52DE", "FF2D55", "5856D6", "5AC8FA", "A2845E", "8E8E93",
                               "B8860B", "DC143C", "1E90FF", "2E8B57", "8B5CF6", "CC5500"};
    EXPECT_EQ(ColorPickerPresets::hexes(), expected);
}

TEST(ColorPickerState, SlidersReportColours)
{
    const QColor accent = QColor::fromRgbF(0.145f, 0.388f, 0.922f);
    ColorPickerState picker(" #ff3b30 ");
    EXPECT_EQ(picker.hexText(), "ff3b30");
    // The second swatch, stored in lower case, is marked when case is ignored.
    EXPECT_TRUE(picker.isChosen("FF3B30", Qt::CaseInsensitive));
    EXPECT_FALSE(picker.isChosen("FF3B30", Qt::CaseSensitive));

    // Full saturation and brightness are needed first: with them, both ends of the hue strip
    // report pure red.
    picker.syncFromHex("FF0000", accent);
    EXPECT_EQ(picker.pressHue(500, 200), "FF0000");  // right end: hue 1
    EXPECT_DOUBLE_EQ(picker.hsb().hue, 1.0);
    EXPECT_EQ(picker.pressHue(-3, 200), "FF0000");   // left of the strip: hue 0
    EXPECT_DOUBLE_EQ(picker.hsb().hue, 0.0);
    // In the field x sets saturation and y sets brightness from the top down. The third press
    // gives saturation 240 / 240 = 1 and brightness 1 - 40 / 80 = 0.5; with hue 0, red is 127.5,
    // cut to 7F.
    EXPECT_EQ(picker.pressField(0, 0, 240, 80), "FFFFFF");
    EXPECT_EQ(picker.pressField(120, 80, 240, 80), "000000");
    EXPECT_EQ(picker.pressField(240, 40, 240, 80), "7F0000");
    EXPECT_EQ(picker.hexText(), "7F0000");

    EXPECT_EQ(picker.chooseSwatch("007AFF", accent), "007AFF");
    EXPECT_TRUE(picker.isChosen("007AFF", Qt::CaseSensitive));
    EXPECT_EQ(picker.apply(), "007AFF"); // the sliders took the swatch's colour
    EXPECT_EQ(picker.reset(), "");
    EXPECT_FALSE(picker.isChosen("007AFF", Qt::CaseInsensitive));
}

TEST(ColorPickerState, NoColourStartsFromTheFallback)
{
    ColorPickerState picker("");
    picker.syncFromHex("", QColor(0, 0x7A, 0xFF));
    EXPECT_EQ(picker.apply(), "007AFF");
    // Text that is not six hex digits is handled like empty text: the sliders take the fallback
    // colour.
    picker.syncFromHex("nonsense", QColor(255, 0, 0));
    EXPECT_EQ(picker.apply(), "FF0000");
}
