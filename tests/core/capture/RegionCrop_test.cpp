/*
 * Tests how a selection in points becomes a crop of the frozen screen image. devicePixelRect turns
 * points into device pixels and clips them to the image, and crop is expected to cut that area and
 * hand the scale on to its result. Where there is nothing to cut, the first gives an empty
 * rectangle and the second a null image.
 */
#include "core/capture/RegionCrop.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(RegionCrop, MapsPointsToDevicePixels)
{
    struct Case {
        QRectF points;
        qreal scale;
        QRect pixels;
    };
    const QSize image(2560, 1600);
    // Products are cut down to whole pixels, not rounded: 30.1 * 1.25 = 37.625 gives 37. A size
    // below one pixel still gives one: 0.3 * 2.0 = 0.6 becomes 1.
    const Case cases[] = {
        {{0, 0, 100, 50}, 1.0, {0, 0, 100, 50}},
        {{10, 20, 100, 50}, 2.0, {20, 40, 200, 100}},
        {{10, 20, 100.7, 50.2}, 1.0, {10, 20, 100, 50}},
        {{10.6, 20.6, 100, 50}, 1.0, {10, 20, 100, 50}},
        {{0.1, 0.1, 30.1, 30.1}, 1.25, {0, 0, 37, 37}},
        {{40, 40, 0.3, 0.3}, 2.0, {80, 80, 1, 1}},
        {{100, 100, 3, 3}, 1.5, {150, 150, 4, 4}},
        // Products that land a hair below their whole number.
        {{0, 0, 0.7, 0.7}, 10.0, {0, 0, 7, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegionCrop::devicePixelRect(c.points, c.scale, image), c.pixels) << c.points.width() << "@" << c.scale;
}

TEST(RegionCrop, ClipsToTheImageAndRefusesWhatMissesIt)
{
    // 1200 + 200 passes the right edge at 1280, which leaves 80 columns; 700 + 200 passes 800,
    // which leaves 100 rows.
    EXPECT_EQ(RegionCrop::devicePixelRect({1200, 700, 200, 200}, 1.0, {1280, 800}), QRect(1200, 700, 80, 100));
    EXPECT_TRUE(RegionCrop::devicePixelRect({1300, 0, 20, 20}, 1.0, {1280, 800}).isEmpty());
    EXPECT_TRUE(RegionCrop::devicePixelRect({0, 0, 20, 20}, 0.0, {1280, 800}).isEmpty());
    EXPECT_TRUE(RegionCrop::devicePixelRect({0, 0, 20, 20}, 1.0, {}).isEmpty());
}

TEST(RegionCrop, CutsTheRegionKeepingItsPixelsAndScale)
{
    // Left half red, right half blue, on a screen of scale 2.
    QImage frozen(400, 200, QImage::Format_RGB32);
    frozen.fill(Qt::red);
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            frozen.setPixel(x, y, qRgb(0, 0, 255));

    // In pixels this is (100, 50, 200, 100), so the colour change at source column 200 falls on
    // output column 100.
    const QImage out = RegionCrop::crop(frozen, QRectF(50, 25, 100, 50), 2.0);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.size(), QSize(200, 100));
    EXPECT_DOUBLE_EQ(out.devicePixelRatio(), 2.0);
    EXPECT_EQ(out.deviceIndependentSize(), QSizeF(100, 50));
    EXPECT_EQ(out.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(99, 99), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(100, 0), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(199, 99), qRgb(0, 0, 255));
}

TEST(RegionCrop, GivesANullImageForANullFrameOrAMiss)
{
    EXPECT_TRUE(RegionCrop::crop(QImage(), QRectF(0, 0, 20, 20), 1.0).isNull());
    QImage frozen(100, 100, QImage::Format_RGB32);
    frozen.fill(Qt::white);
    EXPECT_TRUE(RegionCrop::crop(frozen, QRectF(200, 200, 20, 20), 1.0).isNull());
}
