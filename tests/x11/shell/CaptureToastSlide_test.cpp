#include "core/shell/ToastGeometry.h"
#include "ui/shell/CaptureToastPresenter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using namespace kestrum;

namespace {

// Where the X server has the window's top left corner on the root window.
std::optional<QPoint> serverPlace(xcb_connection_t* c, xcb_window_t window)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    if (!at)
        return std::nullopt;
    const QPoint place(at->dst_x, at->dst_y);
    std::free(at);
    return place;
}

} // namespace

// The toast slides down to its resting place and rises from there as it
// fades, on a real server: where Qt and the X server have it agree.
TEST(CaptureToastSlide, TheToastRestsAtItsPlaceAndRisesFromThereAsItFades)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    CaptureToastPresenter toasts;
    toasts.presentToast(ToastMessage{QStringLiteral("Saved"), QStringLiteral("checkmark"), ToastTint::green});
    CaptureToastPanel* panel = toasts.currentPanel();
    ASSERT_NE(panel, nullptr);
    const QPoint rest =
        ToastGeometry::restingPosition(QGuiApplication::primaryScreen()->availableGeometry(), panel->height());
    const QPoint start = rest - QPoint(0, ToastGeometry::slideDistance);
    EXPECT_EQ(panel->place(), start);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->place() == rest && serverPlace(x11->connection(), panel->winId()) == rest; }, 5000))
        << "Qt: " << panel->place().x() << "," << panel->place().y();
    EXPECT_EQ(panel->frameGeometry().topLeft(), rest); // no frame around it

    // Once its time is up it rises as it fades, then goes.
    const QPointer<CaptureToastPanel> guard(panel);
    bool rose = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (guard && guard->place().y() < rest.y())
                rose = rose || guard->place().x() == rest.x();
            return !guard;
        },
        CaptureToastPresenter::displayMs + 5000));
    EXPECT_TRUE(rose);
    EXPECT_EQ(toasts.currentPanel(), nullptr);
}
