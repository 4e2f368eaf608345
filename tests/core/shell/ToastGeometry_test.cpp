/*
 * Pins the toast's height and its resting place within the available area.
 */
#include "core/shell/ToastGeometry.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(ToastGeometryTest, HeightFromTheMeasuredText)
{
    // The height is the measured text plus 30, but at least 56: 17 gives 56, 40 gives 70.
    const struct {
        int measured;
        int height;
    } cases[] = {{17, 56}, {26, 56}, {40, 70}, {52, 82}, {53, 83}, {51, 81}, {68, 98}, {120, 150}};
    for (const auto& c : cases)
        EXPECT_EQ(ToastGeometry::panelHeight(c.measured), c.height) << c.measured;
}

TEST(ToastGeometryTest, CentredNearTheTopOfTheAvailableArea)
{
    const QRect available(100, 30, 1600, 900);
    const QPoint p = ToastGeometry::restingPosition(available, 56);
    EXPECT_EQ(p.x(), 100 + 800 - 195);
    // The bottom edge stays at 126 for both heights, so a taller toast grows upward.
    EXPECT_EQ(p.y(), 30 + 96 - 56);
    EXPECT_EQ(ToastGeometry::restingPosition(available, 82).y(), 30 + 96 - 82);
}
