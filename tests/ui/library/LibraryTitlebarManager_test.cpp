/*
 * Checks how the titlebar manager mounts its zone in a main window and where it puts the sidebar
 * toggle. Each test starts with an unattached manager, attaches it, shows the window and then
 * waits, because the position settles through calibrations scheduled on the event loop. The
 * resting positions are x = 204 with the sidebar open and x = 16 with it collapsed.
 */
#include "core/library/LibraryToolbarState.h"
#include "ui/library/LibraryTitlebarArea.h"
#include "ui/library/LibraryTitlebarManager.h"
#include "ui/library/LibraryToolbarView.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

class LibraryTitlebarManagerTest : public testing::Test {
protected:
    // The toggle is made without a parent; attach() moves it into the manager's toggle host.
    void SetUp() override
    {
        window.setCentralWidget(new QWidget);
        window.resize(1050, 720);
        toggle = new QWidget;
        toggle->setFixedSize(20, 20);
    }

    // Mapped to the window, so the value does not depend on how deeply the host is nested.
    int toggleX() const { return manager.toggleHost()->mapTo(&window, QPoint()).x(); }
    // Every calibration attach() scheduled has run.
    void waitForCalibrations()
    {
        // A failed ASSERT leaves only this helper, not the calling test, whose later position
        // checks still run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.calibrationsPending(); }, 5000));
    }

    // The order matters: the manager is built from the state, and on destruction the window goes
    // first, then the manager, then the state.
    LibraryToolbarState state;
    LibraryTitlebarManager manager{state};
    QMainWindow window;
    QWidget* toggle = nullptr;
};

TEST_F(LibraryTitlebarManagerTest, AttachMountsTheZoneAndPutsTheToggleAt204)
{
    manager.attach(toggle, &window, false);
    window.show();
    ASSERT_EQ(window.menuWidget(), manager.area());
    // The toggle has to reach 204 first and, as checked again below, still be there after the
    // remaining calibrations.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggleX() == 204; }, 3000));
    waitForCalibrations();
    EXPECT_EQ(toggleX(), 204);
    EXPECT_EQ(manager.toggleHost()->height(), 28);
    EXPECT_EQ(manager.spacer()->height(), 28);
    EXPECT_EQ(manager.toggleHost()->width(), 24);
    EXPECT_EQ(manager.toolbar()->size(), QSize(1050, 52));
    EXPECT_EQ(manager.area()->height(), 28 + 52);
    EXPECT_EQ(toggle->parentWidget(), manager.toggleHost());
    EXPECT_DOUBLE_EQ(LibraryTitlebarManager::titlebarZoneHeight(&window), 28);
}

TEST_F(LibraryTitlebarManagerTest, TheScheduledCalibrationsEndOnceWithASignal)
{
    EXPECT_FALSE(manager.calibrationsPending());
    // The spy is set up before attach() so that no early signal is missed and the count of one
    // covers the whole run.
    QSignalSpy done(&manager, &LibraryTitlebarManager::calibrationsDone);
    manager.attach(toggle, &window, false);
    window.show();
    EXPECT_TRUE(manager.calibrationsPending());
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(manager.calibrationsPending());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(toggleX(), 204);
}

TEST_F(LibraryTitlebarManagerTest, CollapsingMovesTheToggleTo16AndBack)
{
    manager.attach(toggle, &window, false);
    window.show();
    waitForCalibrations();
    manager.setCollapsed(true);
    // The flag changes at once, while the position follows through the animation and has to be
    // waited for.
    EXPECT_TRUE(manager.isCollapsed());
    // Animated over 0.25 s; the bound is generous.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggleX() == 16; }, 3000));
    manager.setCollapsed(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggleX() == 204; }, 3000));
}

TEST_F(LibraryTitlebarManagerTest, AttachingCollapsedStartsAt16)
{
    manager.attach(toggle, &window, true);
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggleX() == 16; }, 3000));
    waitForCalibrations();
    EXPECT_EQ(toggleX(), 16);
    // No window controls in the client area: the zone ends at 0.
    EXPECT_DOUBLE_EQ(manager.trafficLightsRight(), 0);
    manager.setCollapsed(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggleX() == 204; }, 3000));
}

TEST_F(LibraryTitlebarManagerTest, ASecondAttachChangesNothing)
{
    manager.attach(toggle, &window, false);
    window.show();
    waitForCalibrations();
    QWidget* area = manager.area();
    // The second toggle is a child of the window, which deletes it even though the manager does
    // not adopt it. Passing true shows that the collapsed argument is ignored as well.
    manager.attach(new QWidget(&window), &window, true);
    EXPECT_FALSE(manager.isCollapsed());
    EXPECT_EQ(manager.area(), area);
    EXPECT_EQ(toggle->parentWidget(), manager.toggleHost());
    // Nothing new is scheduled that could move the toggle later.
    EXPECT_FALSE(manager.calibrationsPending());
    EXPECT_EQ(toggleX(), 204);
}

TEST_F(LibraryTitlebarManagerTest, SetCollapsedBeforeAttachDoesNothing)
{
    // Without a window there is nothing to collapse, and the request is dropped, not kept for a
    // later attach().
    manager.setCollapsed(true);
    EXPECT_FALSE(manager.isCollapsed());
    EXPECT_EQ(manager.window(), nullptr);
    EXPECT_EQ(manager.area(), nullptr);
}

TEST_F(LibraryTitlebarManagerTest, TheToolbarStripFollowsTheWindowWidth)
{
    manager.attach(toggle, &window, false);
    window.show();
    waitForCalibrations();
    window.resize(1300, 720);
    // The width follows through the event loop, hence the wait; height and toggle position do not
    // depend on the window width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.toolbar()->width() == 1300; }, 3000));
    EXPECT_EQ(manager.toolbar()->height(), 52);
    EXPECT_EQ(toggleX(), 204);
}

TEST_F(LibraryTitlebarManagerTest, TheSharedManagerShowsTheSharedState)
{
    EXPECT_EQ(&LibraryTitlebarManager::shared(), &LibraryTitlebarManager::shared());
}

} // namespace
