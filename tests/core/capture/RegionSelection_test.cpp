/*
 * Tests the geometry behind dragging out a screen region, with all values in points. A drag gives
 * two points, selectionRect makes a rectangle of them, and isAccepted decides whether it is large
 * enough. The other functions place what is drawn around it: the size label, the block around the
 * pointer and the handles. They are called statically with plain values, so no window is needed.
 */
#include "core/capture/RegionSelection.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(RegionSelection, SelectionSpansBothPointsWhateverTheDragDirection)
{
    const QRectF expected(10, 20, 30, 40);
    EXPECT_EQ(RegionSelection::selectionRect({10, 20}, {40, 60}), expected);
    EXPECT_EQ(RegionSelection::selectionRect({40, 60}, {10, 20}), expected);
    EXPECT_EQ(RegionSelection::selectionRect({40, 20}, {10, 60}), expected);
    EXPECT_EQ(RegionSelection::selectionRect({10, 60}, {40, 20}), expected);
}

TEST(RegionSelection, BothSidesMustExceedTenPoints)
{
    struct Case {
        QSizeF size;
        bool accepted;
    };
    const Case cases[] = {
        {{10.5, 11}, true}, {{11, 10.5}, true}, {{10, 200}, false}, {{200, 10}, false},
        {{10, 10}, false},  {{0, 0}, false},    {{10.01, 10.01}, true}, {{300, 9.99}, false},
    };
    for (const Case& c : cases) {
        const QRectF r = RegionSelection::selectionRect({100, 100}, QPointF(100, 100) + QPointF(c.size.width(), c.size.height()));
        EXPECT_EQ(RegionSelection::isAccepted(r), c.accepted) << c.size.width() << "x" << c.size.height();
    }
}

TEST(RegionSelection, SizeLabelTruncatesToWholePoints)
{
    EXPECT_EQ(RegionSelection::sizeLabelText({120.7, 80.2}), QStringLiteral("120×80"));
    EXPECT_EQ(RegionSelection::sizeLabelText({240, 135}), QString::fromUtf8("240\u00D7135"));
    EXPECT_EQ(RegionSelection::sizeLabelText({10.99, 1999.999}), QStringLiteral("10×1999"));
}

TEST(RegionSelection, LabelSitsAboveTheSelectionCentredOnIt)
{
    const QRectF selection(100, 300, 240, 135);
    // The box is the text size plus 16 across and 8 down: 50 + 16 = 66 and 14 + 8 = 22. Its bottom
    // edge stays 8 above the selection.
    const QRectF box = RegionSelection::labelBoxRect(selection, {50, 14});
    EXPECT_DOUBLE_EQ(box.width(), 66);
    EXPECT_DOUBLE_EQ(box.height(), 22);
    EXPECT_DOUBLE_EQ(box.center().x(), selection.center().x());
    EXPECT_DOUBLE_EQ(box.bottom(), selection.top() - 8);
}

TEST(RegionSelection, LabelIsHeldBelowTheTopOfTheView)
{
    // A box 22 high with a gap of 8 would start at top - 30. For 33.9 that is 3.9, so the minimum
    // of 4 takes over.
    for (qreal top : {0.0, 5.0, 20.0, 33.9}) {
        const QRectF box = RegionSelection::labelBoxRect(QRectF(50, top, 100, 100), {40, 14});
        EXPECT_DOUBLE_EQ(box.top(), 4) << top;
    }
    // From 34 on the label fits above the selection.
    EXPECT_DOUBLE_EQ(RegionSelection::labelBoxRect(QRectF(50, 40, 100, 100), {40, 14}).top(), 10);
}

TEST(RegionSelection, LabelIsNotHeldInsideTheViewSideways)
{
    // The box is 60 + 16 = 76 wide and centred on x = 10, so it starts at -28 and is left there.
    const QRectF box = RegionSelection::labelBoxRect(QRectF(0, 200, 20, 20), {60, 14});
    EXPECT_LT(box.left(), 0);
}

TEST(RegionSelection, FocusBlockIsCentredAndPushedInsideAtTheEdges)
{
    const QSizeF view(1280, 800);
    struct Case {
        QPointF pointer;
        QRectF block;
    };
    // The block is 132 x 84 and reaches 66 and 42 from the pointer. At (1275, 795) it is pushed
    // back to 1280 - 132 = 1148 and 800 - 84 = 716; at (66, 42) it just touches the corner without
    // a push.
    const Case cases[] = {
        {{640, 400}, {574, 358, 132, 84}},
        {{10, 10}, {0, 0, 132, 84}},
        {{1275, 795}, {1148, 716, 132, 84}},
        {{66, 42}, {0, 0, 132, 84}},
        {{1280, 20}, {1148, 0, 132, 84}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegionSelection::focusBlockRect(c.pointer, view), c.block) << c.pointer.x() << "," << c.pointer.y();
}

TEST(RegionSelection, FocusBlockShrinksToASmallView)
{
    EXPECT_EQ(RegionSelection::focusBlockRect({50, 30}, {100, 60}), QRectF(0, 0, 100, 60));
    EXPECT_EQ(RegionSelection::focusBlockRect({50, 30}, {0, 0}), QRectF(0, 0, 0, 0));
}

TEST(RegionSelection, HandlesAreTheCornersAndSideMiddles)
{
    const QList<QPointF> points = RegionSelection::handlePoints(QRectF(10, 20, 100, 50));
    // The order is row by row from the top left, without the centre; the comparison of the lists
    // depends on it.
    const QList<QPointF> expected{{10, 20}, {60, 20}, {110, 20}, {10, 45}, {110, 45}, {10, 70}, {60, 70}, {110, 70}};
    EXPECT_EQ(points, expected);
}
