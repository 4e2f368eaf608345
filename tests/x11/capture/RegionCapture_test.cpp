// Region capture on a real X server: known content from another client, a
// real drag and real keys through XTest, the grabs checked from outside.
#include "ForeignWindowClient.h"
#include "OverlayPointer.h"
#include "support/CaptureResult.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "x11/support/X11TestKeyboard.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

const QRect kBlocks(200, 150, 400, 200); // quadrants of 200×100

QRgb rgb(quint32 colour)
{
    return qRgb(int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF));
}

bool waitForOverlayWithGrab(ScreenCaptureService& service)
{
    return QTest::qWaitFor(
        [&] { return service.overlayWindow() && service.overlayWindow()->holdsKeyboard(); }, 5000);
}

struct RegionCapture : testing::Test {
    void SetUp() override { ASSERT_TRUE(blocks.canGrabKeyboard()) << "the keyboard is held before the test"; }

    ForeignWindowClient blocks{kBlocks};
};

} // namespace

TEST_F(RegionCapture, ADragGivesTheRegionWithoutOwnWindowsOrThePointer)
{
    // One of our own windows lies over the blocks: it must not be captured.
    QWidget own;
    own.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    own.setPalette(palette);
    own.setAutoFillBackground(true);
    own.setGeometry(240, 160, 120, 80);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    // Painted on the screen, so that there is something to leave out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.screenPixel({300, 200}) == qRgb(255, 0, 255); }));

    // The pointer rests inside the future region while the screen is frozen.
    blocks.movePointer(300, 200);
    CaptureResult r;
    ScreenCaptureService::shared().startCapture(r.completion());
    ASSERT_TRUE(waitForOverlayWithGrab(ScreenCaptureService::shared()));
    EXPECT_FALSE(blocks.canGrabKeyboard()) << "the overlay holds the keyboard";

    blocks.drag({250, 170}, {450, 270}, overlaySelectionReaches(ScreenCaptureService::shared()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.calls > 0; }, 5000));
    EXPECT_EQ(r.calls, 1);
    ASSERT_TRUE(r.image.has_value());
    const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_EQ(r.image->size(), QSize(qRound(200 * dpr), qRound(100 * dpr)));
    EXPECT_EQ(r.image->deviceIndependentSize(), QSizeF(200, 100));

    const QImage image = r.image->convertToFormat(QImage::Format_RGB32);
    // Region (250,170)-(450,270) on blocks starting at (200,150): split at
    // x = 150 and y = 80 inside the image.
    EXPECT_EQ(image.pixel(5, 5), rgb(ForeignWindowClient::colours[0]));
    EXPECT_EQ(image.pixel(195, 5), rgb(ForeignWindowClient::colours[1]));
    EXPECT_EQ(image.pixel(5, 95), rgb(ForeignWindowClient::colours[2]));
    EXPECT_EQ(image.pixel(195, 95), rgb(ForeignWindowClient::colours[3]));
    EXPECT_EQ(image.pixel(149, 79), rgb(ForeignWindowClient::colours[0]));
    EXPECT_EQ(image.pixel(150, 80), rgb(ForeignWindowClient::colours[3]));
    // Where our own window and the pointer were, only the red block shows:
    // no magenta, no overlay tint, no cursor.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 150; ++x)
            ASSERT_EQ(image.pixel(x, y), rgb(ForeignWindowClient::colours[0])) << x << "," << y;

    EXPECT_TRUE(blocks.canGrabKeyboard()) << "the keyboard is free again";
    EXPECT_TRUE(QTest::qWaitFor([&] { return own.isVisible(); }, 1000));
    EXPECT_FALSE(ScreenCaptureService::shared().isCapturing());
}

TEST_F(RegionCapture, EscapeGivesNoImageAndFreesTheKeyboard)
{
    ScreenCaptureService service;
    CaptureResult r;
    blocks.movePointer(400, 300);
    service.startCapture(r.completion());
    ASSERT_TRUE(waitForOverlayWithGrab(service));
    EXPECT_FALSE(blocks.canGrabKeyboard());

    X11TestKeyboard keyboard;
    keyboard.tap(XK_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.calls > 0; }, 5000));
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.image.has_value());
    EXPECT_TRUE(blocks.canGrabKeyboard());
    EXPECT_FALSE(service.isCapturing());
}

TEST_F(RegionCapture, ADragOfTenPointsOrLessGivesNoImageAndFreesTheKeyboard)
{
    for (const QPoint to : {QPoint(310, 400), QPoint(600, 210), QPoint(300, 200)}) {
        ScreenCaptureService service;
        CaptureResult r;
        blocks.movePointer(300, 200);
        service.startCapture(r.completion());
        ASSERT_TRUE(waitForOverlayWithGrab(service));
        blocks.drag({300, 200}, to, overlaySelectionReaches(service));
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.calls > 0; }, 5000)) << to.x() << "," << to.y();
        EXPECT_EQ(r.calls, 1);
        EXPECT_FALSE(r.image.has_value()) << to.x() << "," << to.y();
        EXPECT_TRUE(blocks.canGrabKeyboard());
    }
}

TEST_F(RegionCapture, DestroyingTheServiceMidSelectionFreesTheKeyboard)
{
    CaptureResult r;
    {
        ScreenCaptureService service;
        blocks.movePointer(400, 300);
        service.startCapture(r.completion());
        ASSERT_TRUE(waitForOverlayWithGrab(service));
        EXPECT_FALSE(blocks.canGrabKeyboard());
    }
    EXPECT_TRUE(blocks.canGrabKeyboard());
    EXPECT_EQ(r.calls, 0);
}
