/*
 * Takes whole captures through the service: a test starts one, waits for the overlay's selection
 * view, sends it mouse or key events and waits for the completion. The overlay opens only after
 * startCapture() has returned, and the result comes after the event that ends the selection, so
 * both waits have to run the event loop. Each request that is followed to its answer gets its own
 * CaptureResult, whose call count and image show which request was answered and how often. No
 * service is shared between tests.
 */
#include "CaptureEvents.h"
#include "support/CaptureResult.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "ui/capture/SelectionView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Runs the event loop until the overlay exists. Gives null after three seconds without one, so
// callers assert on the result before sending events to it.
SelectionView* waitForView(ScreenCaptureService& service)
{
    if (!QTest::qWaitFor([&] { return service.overlayWindow() != nullptr; }, 3000))
        return nullptr;
    return service.overlayWindow()->selectionView();
}

} // namespace

TEST(ScreenCaptureService, AnAcceptedDragGivesTheRegionAtDevicePixels)
{
    ScreenCaptureService service;
    CaptureResult r;
    service.startCapture(r.completion());
    EXPECT_TRUE(service.isCapturing());
    SelectionView* view = waitForView(service);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(service.overlayWindow()->geometry(), QGuiApplication::primaryScreen()->geometry());

    drag(view, {40, 30}, {140, 80});
    // drag() delivers its events directly and never runs the event loop, so a result already here
    // would have been sent from inside the release handler.
    EXPECT_EQ(r.calls, 0) << "the result arrives after the event is handled";
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.calls > 0; }, 3000));
    EXPECT_EQ(r.calls, 1);
    ASSERT_TRUE(r.image.has_value());
    const qreal dpr = QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_EQ(r.image->size(), QSize(qRound(100 * dpr), qRound(50 * dpr)));
    // Holds only when the image carries the screen's ratio: at 2, 200 by 100 pixels are 100 by 50
    // points, while an image without the ratio would report 200 by 100.
    EXPECT_EQ(r.image->deviceIndependentSize(), QSizeF(100, 50));
    EXPECT_FALSE(service.isCapturing());
    EXPECT_EQ(service.overlayWindow(), nullptr);
}

TEST(ScreenCaptureService, EscapeAndSmallDragsGiveNoImage)
{
    // Three ways to end without an image: Escape, a drag 300 high but only 10 wide, and a click
    // that does not move.
    for (int road = 0; road < 3; ++road) {
        ScreenCaptureService service;
        CaptureResult r;
        service.startCapture(r.completion());
        SelectionView* view = waitForView(service);
        ASSERT_NE(view, nullptr);
        if (road == 0)
            pressKey(view, Qt::Key_Escape);
        else if (road == 1)
            drag(view, {100, 100}, {110, 400});
        else
            drag(view, {100, 100}, {100, 100});
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.calls > 0; }, 3000)) << road;
        EXPECT_EQ(r.calls, 1);
        // Cancelling still calls the completion once, with an empty optional.
        EXPECT_FALSE(r.image.has_value()) << road;
        EXPECT_FALSE(service.isCapturing());
    }
}

// Each selection that opens is announced once, before its overlay, so that
// what reads the region can load while the user picks it; a dropped request
// announces nothing.
TEST(ScreenCaptureService, ARequestWhileASelectionIsOpenIsDropped)
{
    ScreenCaptureService service;
    // Connected before the first request, because the signal is sent during startCapture() itself.
    QSignalSpy started(&service, &ScreenCaptureService::captureStarted);
    CaptureResult first, second;
    service.startCapture(first.completion());
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(service.overlayWindow(), nullptr);
    // The first overlay is not open yet, so a request is dropped while a selection is still
    // pending, not just once it is on screen.
    service.startCapture(second.completion());
    EXPECT_EQ(started.count(), 1);
    SelectionView* view = waitForView(service);
    ASSERT_NE(view, nullptr);
    pressKey(view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.calls > 0; }, 3000));
    // A later capture's answer comes after any stray one to the dropped request.
    CaptureResult third;
    service.startCapture(third.completion());
    EXPECT_EQ(started.count(), 2);
    SelectionView* next = waitForView(service);
    ASSERT_NE(next, nullptr);
    pressKey(next, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return third.calls > 0; }, 3000));
    EXPECT_EQ(first.calls, 1);
    // A dropped request gets no answer at all, not even an empty one.
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(third.calls, 1);
}

// A drag during the capture never delivers to a later selection: the first
// session gets its one image, the next session only its own answer.
TEST(ScreenCaptureService, ASecondDragNeverReachesTheNextSelection)
{
    ScreenCaptureService service;
    CaptureResult first, second;
    service.startCapture(first.completion());
    SelectionView* view = waitForView(service);
    ASSERT_NE(view, nullptr);
    drag(view, {10, 10}, {60, 40});
    // Sent before the event loop runs again, so it arrives while the first result is still on its
    // way. Its 200 by 200 size would give it away next to the first drag's 50 by 30.
    drag(view, {100, 100}, {300, 300});
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.calls > 0; }, 3000));

    service.startCapture(second.completion());
    SelectionView* next = waitForView(service);
    ASSERT_NE(next, nullptr);
    // A stray delivery showing up later still fails the checks after the Escape.
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(service.isCapturing());
    pressKey(next, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.calls > 0; }, 3000));

    EXPECT_EQ(first.calls, 1);
    ASSERT_TRUE(first.image.has_value());
    EXPECT_EQ(first.image->deviceIndependentSize(), QSizeF(50, 30));
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.image.has_value());
}

TEST(ScreenCaptureService, OwnWindowsAreHiddenDuringTheSelectionAndComeBack)
{
    QWidget own;
    own.resize(200, 100);
    own.show();
    ScreenCaptureService service;
    CaptureResult r;
    service.startCapture(r.completion());
    // Hidden before startCapture() returns, and so before the overlay opens.
    EXPECT_FALSE(own.isVisible());
    SelectionView* view = waitForView(service);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(own.isVisible());
    pressKey(view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.calls > 0; }, 3000));
    // The window has to be back by the time the completion has been called.
    EXPECT_TRUE(own.isVisible());
}

TEST(ScreenCaptureService, ACompletionMayStartTheNextCapture)
{
    ScreenCaptureService service;
    CaptureResult second;
    bool restarted = false;
    // Works only if the service has closed the old session before it calls the completion;
    // otherwise the new request would be dropped as one made during a selection.
    service.startCapture([&](std::optional<QImage>) {
        service.startCapture(second.completion());
        restarted = service.isCapturing();
    });
    SelectionView* view = waitForView(service);
    ASSERT_NE(view, nullptr);
    pressKey(view, Qt::Key_Escape);
    // Waits for the flag set inside the completion, since this request has no CaptureResult to
    // watch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarted; }, 3000));
    SelectionView* next = waitForView(service);
    ASSERT_NE(next, nullptr);
    pressKey(next, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.calls > 0; }, 3000));
    EXPECT_FALSE(service.isCapturing());
}
