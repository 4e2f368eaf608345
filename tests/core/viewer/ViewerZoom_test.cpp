/*
 * Checks the arithmetic that fits, zooms and pans a picture on a canvas. The display size is
 * worked out once from canvas and picture, and the ViewerZoom object then applies its scale and
 * offset to it. Pan, scroll and pinch are handed the canvas and display size to find the limits of
 * the offset. The last values hold where the next gesture starts from.
 */
#include "ViewerTestSupport.h"
#include "core/viewer/ViewerZoom.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {
// The picture is wider in proportion than the canvas, so the width decides the fit and bands
// remain above and below.
const QSizeF kCanvas(1000, 720);
const QSizeF kPicture(2000, 1000);
} // namespace

TEST(ViewerZoom, FitsThePictureAndCentresIt)
{
    // The smaller of 1000 / 2000 and 720 / 1000 is 0.5, which gives 1000 × 500.
    const QSizeF d = ViewerZoom::displaySize(kCanvas, kPicture);
    EXPECT_DOUBLE_EQ(d.width(), 1000);
    EXPECT_DOUBLE_EQ(d.height(), 500);
    const ViewerZoom zoom;
    // The spare height is split evenly: (720 - 500) / 2 = 110.
    EXPECT_EQ(zoom.imageRect(kCanvas, d), QRectF(0, 110, 1000, 500));
    EXPECT_EQ(zoom.panLimit(kCanvas, d), QPointF(0, 0));
    // Small pictures are enlarged to fit as well.
    EXPECT_EQ(ViewerZoom::displaySize(kCanvas, QSizeF(100, 72)), QSizeF(1000, 720));
}

TEST(ViewerZoom, AnEmptyPictureHasNoDisplaySize)
{
    EXPECT_TRUE(ViewerZoom::displaySize(kCanvas, QSizeF(0, 100)).isEmpty());
    EXPECT_TRUE(ViewerZoom::displaySize(kCanvas, QSizeF()).isEmpty());
    // An empty rectangle gives the zero point, where a plain division by its size would not be
    // finite.
    EXPECT_EQ(ViewerZoom::unitPoint(QPointF(5, 5), QRectF()), QPointF());
}

TEST(ViewerZoom, PanStopsAtTheLimitsOfTheZoomedPicture)
{
    const QSizeF d = ViewerZoom::displaySize(kCanvas, kPicture);
    ViewerZoom zoom;
    zoom.scale = zoom.lastScale = 2;
    // Half of what overhangs the canvas: (2000 - 1000) / 2 = 500 and (1000 - 720) / 2 = 140.
    EXPECT_EQ(zoom.panLimit(kCanvas, d), QPointF(500, 140));
    zoom.pan(QPointF(700, 0), kCanvas, d);
    EXPECT_EQ(zoom.offset, QPointF(500, 0));
    // The x from the pan before is gone, because that gesture was not finished and each pan starts
    // again from the last offset.
    zoom.pan(QPointF(0, 200), kCanvas, d);
    EXPECT_EQ(zoom.offset, QPointF(0, 140));
    zoom.pan(QPointF(-900, -900), kCanvas, d);
    EXPECT_EQ(zoom.offset, QPointF(-500, -140));
    // A pan starts from the offset of the last finished gesture.
    zoom.finishGesture();
    zoom.pan(QPointF(100, 40), kCanvas, d);
    // -500 + 100 = -400 and -140 + 40 = -100.
    EXPECT_EQ(zoom.offset, QPointF(-400, -100));
}

TEST(ViewerZoom, DoubleClickTogglesAroundTheThreshold)
{
    // A scale of 1.001 still counts as unzoomed and goes to 2.5; anything above returns to 1.
    const QList<std::pair<double, double>> cases{{1.0, 2.5}, {1.0005, 2.5}, {1.001, 2.5}, {1.0011, 1}, {1.5, 1},
                                                 {8, 1}};
    for (const auto& [from, to] : cases) {
        ViewerZoom zoom;
        zoom.scale = from;
        zoom.offset = zoom.lastOffset = QPointF(30, 40);
        zoom.toggle();
        EXPECT_DOUBLE_EQ(zoom.scale, to) << from;
        EXPECT_EQ(zoom.offset, QPointF());
        EXPECT_DOUBLE_EQ(zoom.lastScale, to);
        EXPECT_EQ(zoom.lastOffset, QPointF());
    }
}

TEST(ViewerZoom, ScrollZoomsByStepsWithinOneToEight)
{
    const QSizeF d = ViewerZoom::displaySize(kCanvas, kPicture);
    struct Case {
        double from, delta;
        bool precise;
        double to;
    };
    // The scale is multiplied by 1 + delta × step, with a step of 0.12, or 0.03 for precise input.
    // So 2 × 0.88 = 1.76, and 7.9 × 1.6 = 12.64 is cut to 8. A delta of -100 makes the factor
    // negative, and the result is still 1.
    const QList<Case> cases{{1, 1, false, 1.12}, {1, 1, true, 1.03},   {1, -1, false, 1},
                            {1, 0, false, 1},    {7.9, 5, false, 8},   {4, -100, false, 1},
                            {2, -1, false, 1.76}};
    for (const Case& c : cases) {
        ViewerZoom zoom;
        zoom.scale = zoom.lastScale = c.from;
        zoom.scroll(c.delta, c.precise, kCanvas, d);
        EXPECT_NEAR(zoom.scale, c.to, 1e-12) << c.from << " " << c.delta;
        EXPECT_DOUBLE_EQ(zoom.lastScale, zoom.scale);
    }
}

TEST(ViewerZoom, ZoomingOutPullsTheOffsetInsideTheNewLimits)
{
    const QSizeF d = ViewerZoom::displaySize(kCanvas, kPicture);
    ViewerZoom zoom;
    zoom.scale = zoom.lastScale = 4;
    zoom.offset = zoom.lastOffset = QPointF(1500, 640);
    zoom.scroll(-5, false, kCanvas, d); // 4 × 0.4 = 1.6
    EXPECT_NEAR(zoom.scale, 1.6, 1e-12);
    // At 1.6 the picture measures 1600 × 800, so the limits are (1600 - 1000) / 2 = 300 and (800 -
    // 720) / 2 = 40.
    EXPECT_NEAR(zoom.offset.x(), 300, 1e-9);
    EXPECT_NEAR(zoom.offset.y(), 40, 1e-9);
    EXPECT_EQ(zoom.lastOffset, zoom.offset);

    // 1.6 × 0.1 is raised to 1, where the picture fits and no offset is allowed.
    zoom.pinch(0.1, kCanvas, d);
    EXPECT_DOUBLE_EQ(zoom.scale, 1);
    EXPECT_EQ(zoom.offset, QPointF(0, 0));
    zoom.pinch(100, kCanvas, d);
    EXPECT_DOUBLE_EQ(zoom.scale, 8);
}

TEST(ViewerZoom, PillStepsTruncateToTheShownPercentage)
{
    ViewerZoom zoom;
    zoom.step(ViewerZoom::pillStep);
    // The cast drops the fraction instead of rounding. In doubles, 1.15 × 100 comes out just under
    // 115 and so reads 114.
    EXPECT_EQ(qint64(zoom.scale * 100), 114);
    // With the step above this makes fifteen, enough to reach the upper limit of 8.
    for (int i = 1; i < 15; ++i)
        zoom.step(ViewerZoom::pillStep);
    EXPECT_DOUBLE_EQ(zoom.scale, 8);
    EXPECT_EQ(qint64(zoom.scale * 100), 800);
    for (int i = 0; i < 30; ++i)
        zoom.step(-ViewerZoom::pillStep);
    EXPECT_DOUBLE_EQ(zoom.scale, 1);

    // The pill leaves the offset where it was; actual size recentres.
    zoom.offset = QPointF(10, 20);
    zoom.step(ViewerZoom::pillStep);
    EXPECT_EQ(zoom.offset, QPointF(10, 20));
    zoom.reset();
    EXPECT_DOUBLE_EQ(zoom.scale, 1);
    EXPECT_EQ(zoom.offset, QPointF());
    EXPECT_EQ(zoom.lastOffset, QPointF());
}

TEST(ViewerZoom, UnitPointsRoundTrip)
{
    const QRectF r(0, 110, 1000, 500);
    expectNear(ViewerZoom::unitPoint(QPointF(500, 360), r), QPointF(0.5, 0.5));
    // Points outside the picture are not cut to it: -100 / 1000 = -0.1.
    expectNear(ViewerZoom::unitPoint(QPointF(-100, 110), r), QPointF(-0.1, 0));
    // 0.75 × 500 + 110 = 485.
    expectNear(ViewerZoom::canvasPoint(QPointF(0.25, 0.75), r), QPointF(250, 485));
}
