/*
 * Checks how windows are numbered, which one counts as last used, and what raising them or running
 * the library command does to visibility and activation. The fixture clears the last used window
 * before a test, as that record is static state of WindowOrdering. Tests show and activate real
 * widgets, then wait for the activation before reading the record. Where the claim is that nothing
 * else gets activated, they first drain the queued events.
 */
#include "ShellWindowsFixture.h"

#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/LibraryWindow.h"
#include "ui/windows/SecondaryWindow.h"
#include "ui/windows/WindowOrdering.h"

#include <QTest>
#include <QWidget>

using namespace kestrum;

namespace {

class WindowOrderingTest : public test::ShellWindowsFixture {
protected:
    void SetUp() override
    {
        ShellWindowsFixture::SetUp();
        WindowOrdering::installObservers();
        WindowOrdering::setLastUsedWindow(nullptr);
    }
};

bool becomesActive(QWidget* window)
{
    // Runs the event loop until the condition first holds or the default timeout passes, so true
    // says the window was active at one moment, not that it stays so.
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; });
}

// Activation arrives as a window-system event; those queued so far are
// handled before a call posted now runs.
bool pendingEventsHandled()
{
    bool reached = false;
    QMetaObject::invokeMethod(QApplication::instance(), [&] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return reached; });
}

} // namespace

TEST_F(WindowOrderingTest, SerialsFollowTheOrderOfFirstShowing)
{
    QWidget a, b;
    EXPECT_EQ(WindowOrdering::windowNumber(&a), 0u);
    b.show();
    a.show();
    // b already has its number; a new one on the second showing would put b after a and break the
    // last check.
    b.hide();
    b.show();
    EXPECT_GT(WindowOrdering::windowNumber(&b), 0u);
    EXPECT_GT(WindowOrdering::windowNumber(&a), WindowOrdering::windowNumber(&b));
}

TEST_F(WindowOrderingTest, TheLastUsedWindowFollowsActivationAndForgetsDeletedWindows)
{
    auto* a = new QWidget;
    QWidget b;
    a->show();
    b.show();
    a->activateWindow();
    ASSERT_TRUE(becomesActive(a));
    EXPECT_EQ(WindowOrdering::lastUsedWindow(), a);
    b.activateWindow();
    ASSERT_TRUE(becomesActive(&b));
    EXPECT_EQ(WindowOrdering::lastUsedWindow(), &b);

    // Hiding does not clear it.
    b.hide();
    EXPECT_EQ(WindowOrdering::lastUsedWindow(), &b);

    // Makes a the record again, so that the null below comes from the deletion; b is still alive
    // and must not take its place.
    WindowOrdering::setLastUsedWindow(a);
    delete a;
    EXPECT_EQ(WindowOrdering::lastUsedWindow(), nullptr);
}

TEST_F(WindowOrderingTest, AHiddenOrMinimisedKeyIsShownAndActivatedOthersStayHidden)
{
    QWidget shown, hidden, key;
    shown.show();
    hidden.show();
    hidden.hide();

    WindowOrdering::bringAllForward(&key);
    EXPECT_TRUE(key.isVisible());
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(becomesActive(&key));

    shown.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isMinimized(); }));
    WindowOrdering::bringAllForward(&shown);
    EXPECT_FALSE(shown.isMinimized());
    EXPECT_TRUE(becomesActive(&shown));
}

TEST_F(WindowOrderingTest, WithoutAKeyNoWindowIsActivated)
{
    QWidget a, b;
    a.show();
    b.show();
    b.hide();
    a.activateWindow();
    ASSERT_TRUE(becomesActive(&a));
    WindowOrdering::bringAllForward(nullptr);
    // An unwanted activation would arrive only as an event; without this drain the next check
    // could pass before it.
    ASSERT_TRUE(pendingEventsHandled());
    EXPECT_EQ(QApplication::activeWindow(), &a);
    EXPECT_FALSE(b.isVisible());
}

TEST_F(WindowOrderingTest, TheLibraryCommandReturnsToTheLastUsedWindow)
{
    actions->openBackups();
    QWidget* backups = actions->backupWindow();
    ASSERT_TRUE(becomesActive(backups));

    actions->toggleLibrary();
    LibraryWindow* library = actions->library().hudWindow();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    EXPECT_TRUE(becomesActive(backups));
    // The wait above succeeds at once if backups never lost activation, so the check is repeated
    // after the drain, when a late activation of the library would show.
    ASSERT_TRUE(pendingEventsHandled());
    EXPECT_EQ(QApplication::activeWindow(), backups);
}

TEST_F(WindowOrderingTest, TheLibraryCommandPrefersAnotherWindowOverTheLibraryItself)
{
    actions->toggleLibrary();
    LibraryWindow* library = actions->library().hudWindow();
    ASSERT_TRUE(becomesActive(library));

    // The user goes back to the library while the statistics stay open.
    actions->openStatistics();
    ASSERT_TRUE(becomesActive(actions->statisticsWindow()));
    library->activateWindow();
    ASSERT_TRUE(becomesActive(library));
    // With the library itself on record, returning to the last used window would leave the library
    // active; the statistics must win instead.
    ASSERT_EQ(WindowOrdering::lastUsedWindow(), library);

    actions->toggleLibrary();
    EXPECT_TRUE(becomesActive(actions->statisticsWindow()));
    EXPECT_TRUE(library->isVisible());
}

TEST_F(WindowOrderingTest, TheLibraryCommandSkipsWindowsThatNeverTakeFocus)
{
    // Visible but unable to take focus, so the library is what the command has left to activate.
    QWidget toast(nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus);
    toast.show();
    actions->toggleLibrary();
    EXPECT_TRUE(becomesActive(actions->library().hudWindow()));
}
