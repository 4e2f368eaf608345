/*
 * Pins down the masonry arithmetic: how many columns an offered width gets, how wide they are,
 * which column an item joins and where its rectangle lands. A built layout takes the paddings off
 * the width, picks column count and tile width from the rest, and deals items out by running
 * height. Expected numbers are worked by hand, except for the area query, which is compared with a
 * plain scan over the tiles.
 */
#include "core/library/MasonryLayout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kestrum;

namespace {

struct CountCase {
    qreal available;
    int columns;
};

class ColumnCount : public testing::TestWithParam<CountCase> {};

TEST_P(ColumnCount, ThreeBelow920FourFrom920)
{
    EXPECT_EQ(MasonryLayout::columnCount(GetParam().available), GetParam().columns);
}

// The step is at exactly 920, so 919.99 still gives three. NaN compares false with everything, so
// a bare test for less than 920 would send it to four columns; the last row rules that out.
INSTANTIATE_TEST_SUITE_P(Table, ColumnCount,
                         testing::Values(CountCase{919, 3}, CountCase{919.99, 3}, CountCase{920, 4},
                                         CountCase{964, 4}, CountCase{5000, 4}, CountCase{100, 3},
                                         CountCase{0, 3}, CountCase{-50, 3},
                                         CountCase{std::numeric_limits<qreal>::quiet_NaN(), 3}));

TEST(MasonryLayoutTest, OfferedWidthOf1000GivesFourColumnsOf232)
{
    // 1000 - 2 * 18 leaves 964; three gaps of 12 take 36, and 928 / 4 is 232.
    const MasonryLayout layout({}, 1000, 12, 18, 18);
    EXPECT_EQ(layout.columns(), 4);
    EXPECT_DOUBLE_EQ(layout.tileWidth(), 232);
    EXPECT_DOUBLE_EQ(MasonryLayout::columnWidth(964, 12, 4), 232);
}

TEST(MasonryLayoutTest, UnknownSizesFillTheColumnsInTurnFromTheLeft)
{
    // Nine default sizes are invalid, so they count as 16:9 and are equally high; the repeated
    // ties are what deal them out left to right.
    const QList<QSizeF> unknown(9);
    const auto columns = MasonryLayout::distribute(unknown, 4, 232, 12);
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[0], QList<qsizetype>({0, 4, 8}));
    EXPECT_EQ(columns[1], QList<qsizetype>({1, 5}));
    EXPECT_EQ(columns[2], QList<qsizetype>({2, 6}));
    EXPECT_EQ(columns[3], QList<qsizetype>({3, 7}));
}

TEST(MasonryLayoutTest, EachItemGoesToTheShortestColumnLeftmostOnTies)
{
    // Column width 100, spacing 10. A tall first item (100 x 200 -> 200)
    // pushes the next ones right; the wide ones (200 x 50 -> 25) stack up.
    const QList<QSizeF> sizes{{1000, 2000}, {200, 50}, {200, 50}, {200, 50}, {200, 50}, {100, 100}};
    const auto columns = MasonryLayout::distribute(sizes, 3, 100, 10);
    // Running heights: c0 210; c1 35; c2 35 -> item 3 to c1 (tie, left);
    // c1 70 -> item 4 to c2; c2 70 ties c1 -> item 5 to c1.
    EXPECT_EQ(columns[0], QList<qsizetype>({0}));
    EXPECT_EQ(columns[1], QList<qsizetype>({1, 3, 5}));
    EXPECT_EQ(columns[2], QList<qsizetype>({2, 4}));
}

TEST(MasonryLayoutTest, ATallFirstScreenshotPutsTheNextOneInColumnTwo)
{
    const QList<QSizeF> sizes{{1000, 2000}, {1600, 900}};
    const MasonryLayout layout(sizes, 1000, 12, 18, 18);
    EXPECT_EQ(layout.tiles()[0].column, 0);
    EXPECT_DOUBLE_EQ(layout.tiles()[0].rect.height(), 464);
    EXPECT_EQ(layout.tiles()[1].column, 1);
}

TEST(MasonryLayoutTest, SizesThatAreNotPositiveCountAsSixteenByNine)
{
    // One bad side replaces both, so a zero width cannot reach the division that gives a tile its
    // height.
    EXPECT_EQ(MasonryLayout::effectiveSize(QSizeF()), QSizeF(16, 9));
    EXPECT_EQ(MasonryLayout::effectiveSize(QSizeF(0, 100)), QSizeF(16, 9));
    EXPECT_EQ(MasonryLayout::effectiveSize(QSizeF(100, -1)), QSizeF(16, 9));
    EXPECT_EQ(MasonryLayout::effectiveSize(QSizeF(4000, 1000)), QSizeF(4000, 1000));
}

TEST(MasonryLayoutTest, TilesArePlacedDownEachColumnInsideThePaddings)
{
    const QList<QSizeF> sizes{{400, 200}, {400, 400}, {400, 100}, {400, 100}, {400, 300}};
    // The width is built up from three columns of 200; the 624 between the paddings is below 920,
    // so three is also the count chosen.
    const MasonryLayout layout(sizes, 18 + 3 * 200 + 2 * 12 + 18, 12, 18, 20);
    ASSERT_EQ(layout.columns(), 3);
    EXPECT_DOUBLE_EQ(layout.tileWidth(), 200);
    // Running heights after items 0-2: 112, 212, 62; item 3 goes under
    // item 2, item 4 under item 0.
    const auto& t = layout.tiles();
    // Columns start 200 + 12 apart: 18, 230, 442. Item 3 starts at 20 + 62 and item 4 at 20 + 112.
    EXPECT_EQ(t[0].rect, QRectF(18, 20, 200, 100));
    EXPECT_EQ(t[1].rect, QRectF(230, 20, 200, 200));
    EXPECT_EQ(t[2].rect, QRectF(442, 20, 200, 50));
    EXPECT_EQ(t[3].rect, QRectF(442, 82, 200, 50));
    EXPECT_EQ(t[4].rect, QRectF(18, 132, 200, 150));
    // Tallest column ends at 282, then the bottom padding.
    EXPECT_DOUBLE_EQ(layout.contentHeight(), 302);
}

TEST(MasonryLayoutTest, ItemsInAnAreaAreExactlyTheTilesItTouches)
{
    QList<QSizeF> sizes;
    for (int i = 0; i < 500; ++i)
        sizes.append(QSizeF(100 + (i * 37) % 300, 100 + (i * 53) % 400));
    const MasonryLayout layout(sizes, 1000, 12, 18, 18);
    const QRectF area(0, 3000, 1000, 700);
    QList<qsizetype> expected;
    for (const auto& tile : layout.tiles()) {
        // The area spans every column, so only the vertical extent decides.
        if (tile.rect.bottom() >= area.top() && tile.rect.top() <= area.bottom())
            expected.append(tile.item);
    }
    EXPECT_EQ(layout.itemsIn(area), expected);
    EXPECT_FALSE(expected.isEmpty());
    // An empty or near-complete result would make the comparison above prove little, so the area
    // must pick out a small share of the 500.
    EXPECT_LT(expected.size(), 40);
    EXPECT_TRUE(layout.itemsIn(QRectF(0, layout.contentHeight() + 10, 1000, 100)).isEmpty());
}

TEST(MasonryLayoutTest, NarrowWidthsKeepThreeColumnsWithoutNegativeTiles)
{
    // 30 - 36 - 24 is -30, which would make the three tiles -10 wide if nothing stopped it.
    const MasonryLayout layout({QSizeF(10, 10)}, 30, 12, 18, 18);
    EXPECT_EQ(layout.columns(), 3);
    EXPECT_GE(layout.tileWidth(), 0);
    EXPECT_GE(layout.tiles()[0].rect.height(), 0);
}

} // namespace
