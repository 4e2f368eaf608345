/*
 * Pins the theme's colour values and the way they depend on a palette. Some colours are fixed,
 * some hold a light and a dark value that resolved() picks between for the palette passed in, and
 * the control fill and border take the palette's text colour with a lower alpha. Two hand-built
 * palettes supply the light and dark cases, so the results do not depend on the desktop running
 * the tests.
 */
#include "core/l10n/KestrumTheme.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QPalette lightPalette()
{
    // setColor without a colour group sets the role for the active, inactive and disabled groups
    // alike.
    QPalette p;
    p.setColor(QPalette::Window, QColor(239, 239, 239));
    p.setColor(QPalette::WindowText, Qt::black);
    return p;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 42));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    return p;
}

void expectRgba(const QColor& c, double r, double g, double b, double a)
{
    // QColor keeps 16 bits per channel.
    constexpr double eps = 1.0 / 65535.0;
    // One step of tolerance covers the rounding on storage: 0.145 * 65535 = 9502.575 is kept as
    // 9503, which reads back as about 0.1450065.
    EXPECT_NEAR(c.redF(), r, eps);
    EXPECT_NEAR(c.greenF(), g, eps);
    EXPECT_NEAR(c.blueF(), b, eps);
    EXPECT_NEAR(c.alphaF(), a, eps);
}

TEST(KestrumThemeTest, SingleValuedColours)
{
    expectRgba(KestrumTheme::accent(), 0.145, 0.388, 0.922, 1);
    expectRgba(KestrumTheme::windowBackground(), 239 / 255.0, 239 / 255.0, 239 / 255.0, 1);
    expectRgba(KestrumTheme::cardBorder(), 0.35, 0.35, 0.37, 0.18);
    expectRgba(KestrumTheme::floatingControlSurface(), 0.988, 0.988, 0.988, 1);
    expectRgba(KestrumTheme::sidebarActiveRow(), 0.91, 0.91, 0.91, 1);
    expectRgba(KestrumTheme::sidebarHoverRow(), 222 / 255.0, 221 / 255.0, 222 / 255.0, 1);
    expectRgba(KestrumTheme::sidebarRowSecondary(), 0.33, 0.33, 0.34, 1);
    expectRgba(KestrumTheme::segmentActive(), 239 / 255.0, 239 / 255.0, 239 / 255.0, 1);
    expectRgba(KestrumTheme::segmentHover(), 227 / 255.0, 227 / 255.0, 227 / 255.0, 1);
    expectRgba(KestrumTheme::favoriteActive(), 1.0, 0.176, 0.333, 1);
    expectRgba(KestrumTheme::photoBackground(), 0, 0, 0, 1);
    expectRgba(KestrumTheme::toolbarCategoryIcon(), 0.55, 0.36, 0.96, 1);
    expectRgba(KestrumTheme::toolbarSourceIcon(), 0.05, 0.65, 0.65, 1);
}

TEST(KestrumThemeTest, AdaptiveColoursFollowThePalette)
{
    const QPalette light = lightPalette();
    const QPalette dark = darkPalette();
    // These stop the test early, because the values below say nothing useful if either palette is
    // classified the wrong way.
    ASSERT_FALSE(AdaptiveColor::isDark(light));
    ASSERT_TRUE(AdaptiveColor::isDark(dark));

    expectRgba(KestrumTheme::cardSurface().resolved(light), 1, 1, 1, 1);
    expectRgba(KestrumTheme::cardSurface().resolved(dark), 0.2, 0.2, 0.21, 1);
    expectRgba(KestrumTheme::surface().resolved(light), 242 / 255.0, 242 / 255.0, 242 / 255.0, 1);
    expectRgba(KestrumTheme::surface().resolved(dark), 0.17, 0.17, 0.18, 1);
    expectRgba(KestrumTheme::cardShadowContact().resolved(light), 0, 0, 0, 0.08);
    expectRgba(KestrumTheme::cardShadowContact().resolved(dark), 0, 0, 0, 0.2);
    expectRgba(KestrumTheme::cardShadowFloat().resolved(light), 0, 0, 0, 0.04);
    expectRgba(KestrumTheme::cardShadowFloat().resolved(dark), 0, 0, 0, 0.12);
    expectRgba(KestrumTheme::controlShadow().resolved(light), 0, 0, 0, 0.04);
    expectRgba(KestrumTheme::controlShadow().resolved(dark), 0, 0, 0, 0.1);
}

TEST(KestrumThemeTest, AnUndecidablePaletteIsLight)
{
    // Window and text are the same grey, so neither is the darker one; the tie has to resolve to
    // the light value, white, and not to the dark one.
    QPalette same;
    same.setColor(QPalette::Window, QColor(128, 128, 128));
    same.setColor(QPalette::WindowText, QColor(128, 128, 128));
    EXPECT_FALSE(AdaptiveColor::isDark(same));
    expectRgba(KestrumTheme::cardSurface().resolved(same), 1, 1, 1, 1);
}

TEST(KestrumThemeTest, ControlFillAndBorderFollowThePrimaryColour)
{
    expectRgba(KestrumTheme::controlFill(lightPalette()), 0, 0, 0, 0.06);
    expectRgba(KestrumTheme::controlBorder(lightPalette()), 0, 0, 0, 0.12);
    // The dark palette's text is 235 in each channel, so fill and border become that grey with
    // alpha 0.06 and 0.12.
    const double g = 235 / 255.0;
    expectRgba(KestrumTheme::controlFill(darkPalette()), g, g, g, 0.06);
    expectRgba(KestrumTheme::controlBorder(darkPalette()), g, g, g, 0.12);
}

TEST(KestrumThemeTest, AdaptiveColorPicksItsOwnValues)
{
    // The first argument is the light value, the second the dark one.
    const AdaptiveColor c = KestrumTheme::adaptiveColor(Qt::red, Qt::blue);
    EXPECT_EQ(c.resolved(lightPalette()), QColor(Qt::red));
    EXPECT_EQ(c.resolved(darkPalette()), QColor(Qt::blue));
}

} // namespace
