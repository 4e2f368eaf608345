/*
 * Checks that fonts are built with whole pixel sizes and the expected weights, for the named text
 * styles, for the size rounding on its own and for the system font helpers.
 */
#include "core/markdown/TextStyle.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestrum;

TEST(TextStyle, NamedStylesAreSetByPixelSize)
{
    const struct {
        TextStyle style;
        int pixels;
        QFont::Weight weight;
    } table[] = {
        {TextStyle::caption2, 10, QFont::Normal}, {TextStyle::caption, 10, QFont::Normal},
        {TextStyle::footnote, 10, QFont::Normal}, {TextStyle::callout, 12, QFont::Normal},
        {TextStyle::body, 13, QFont::Normal},     {TextStyle::headline, 13, QFont::Bold},
        {TextStyle::title3, 15, QFont::Normal},   {TextStyle::title2, 17, QFont::Normal},
    };
    for (const auto& row : table) {
        const QFont font = textStyleFont(row.style);
        EXPECT_EQ(font.pixelSize(), row.pixels) << int(row.style);
        // QFont returns -1 as the point size of a font whose size was set in pixels.
        EXPECT_EQ(font.pointSizeF(), -1) << "point sizes would scale with the screen's dpi";
        EXPECT_EQ(font.weight(), row.weight) << int(row.style);
    }
}

TEST(TextStyle, PixelSizesRoundAndStayUsable)
{
    // Halves round up, so 12.5 gives 13 and 12.49 gives 12. Results stay between 1 and 4096, as
    // QFont does not accept a pixel size of zero or less. Infinity gives 1 like NaN, not the upper
    // limit that 1e9 gets.
    const struct {
        qreal size;
        int pixels;
    } table[] = {
        {13, 13}, {12.5, 13}, {12.49, 12}, {0.2, 1}, {0, 1}, {-5, 1}, {1e9, 4096},
        {std::numeric_limits<qreal>::quiet_NaN(), 1}, {std::numeric_limits<qreal>::infinity(), 1},
    };
    for (const auto& row : table)
        EXPECT_EQ(fontPixelSize(row.size), row.pixels) << row.size;
}

TEST(TextStyle, MonospacedFontIsFixedPitchAndRegular)
{
    const QFont mono = monospacedSystemFont(12);
    EXPECT_EQ(mono.pixelSize(), 12);
    EXPECT_TRUE(mono.fixedPitch());
    EXPECT_EQ(mono.weight(), QFont::Normal);
    EXPECT_EQ(systemFont(15, QFont::Bold).weight(), QFont::Bold);
}
