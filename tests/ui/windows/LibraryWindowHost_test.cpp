/*
 * Checks the life of the library window as its manager runs it: nothing is made without a model
 * context, the first show builds window and content, and closing only hides them for the next show
 * to reuse. Closing in full screen takes a longer way, leaving full screen before the window
 * hides. The later tests cover the backing store, which is sized before the content is built and
 * touched by a helper object that lives as a child of the window until after the first paint.
 */
#include "ShellWindowsFixture.h"

#include "ui/windows/BackingStoreWarmup.h"
#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/LibraryWindow.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace kestrum;

namespace {

class LibraryWindowHostTest : public test::ShellWindowsFixture {};

} // namespace

// Neither showing nor toggling may make a window while the context is null, so the getter still
// gives null afterwards.
TEST_F(LibraryWindowHostTest, NothingOpensBeforeTheStoreIsReady)
{
    actions->setModelContext(nullptr);
    actions->showLibrary();
    actions->toggleLibrary();
    EXPECT_EQ(actions->library().hudWindow(), nullptr);
}

TEST_F(LibraryWindowHostTest, TheFirstShowMakesACentredWindowOfTheLibrarySize)
{
    // The shared manager is the very one the actions hold, so code reaching it either way works on
    // the same window.
    EXPECT_EQ(HUDWindowManager::shared(), &actions->library());
    actions->toggleLibrary();
    LibraryWindow* window = actions->library().hudWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(1050, 720));
    EXPECT_EQ(window->minimumSize(), QSize(900, 620));
    const QRect area = window->screen()->availableGeometry();
    // The centre of a QRect is rounded to whole pixels, so each axis may be one off; the sum of
    // both may therefore reach 2.
    EXPECT_LE((window->geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
}

TEST_F(LibraryWindowHostTest, ClosingHidesAndTheNextShowReusesWindowAndContent)
{
    QPointer<QLineEdit> search;
    int made = 0;
    // showHUD() takes a function that builds the content. Counting its calls shows whether a later
    // show builds again, and the guarded pointer turns null if the field is deleted.
    actions->library().showHUD([&] {
        ++made;
        search = new QLineEdit;
        return search.data();
    });
    QPointer<LibraryWindow> window = actions->library().hudWindow();
    ASSERT_TRUE(window && search);
    search->setText(QStringLiteral("kept"));

    // The close event is refused, so close() returns false although the window does hide.
    EXPECT_TRUE(!window->close());
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);

    // With the window hidden, toggling shows it. The text typed earlier proves that the same field
    // is back, not a new one that looks alike.
    actions->toggleLibrary();
    EXPECT_EQ(actions->library().hudWindow(), window.data());
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->text(), QStringLiteral("kept"));
    EXPECT_EQ(made, 1);
}

TEST_F(LibraryWindowHostTest, FirstShownFiresOnceAcrossShowHideShow)
{
    // The window is shown three times here: at first, by the toggle after hiding, and after a
    // close. Only the first may emit, and it does so before showLibrary() returns, since no events
    // are processed before the first count.
    QSignalSpy firstShown(&actions->library(), &HUDWindowManager::firstShown);
    actions->showLibrary();
    EXPECT_EQ(firstShown.size(), 1);
    actions->hideLibrary();
    EXPECT_FALSE(actions->library().hudWindow()->isVisible());
    actions->toggleLibrary();
    actions->library().hudWindow()->close();
    actions->showLibrary();
    EXPECT_TRUE(actions->library().hudWindow()->isVisible());
    EXPECT_EQ(firstShown.size(), 1);
}

TEST_F(LibraryWindowHostTest, HidingDoesNothingWhenTheWindowIsNotShowing)
{
    // Hiding before the first show must not make a window, and hiding twice must not bring it back
    // as a toggle would.
    actions->hideLibrary();
    EXPECT_EQ(actions->library().hudWindow(), nullptr);
    actions->showLibrary();
    actions->hideLibrary();
    actions->hideLibrary();
    EXPECT_FALSE(actions->library().hudWindow()->isVisible());
}

TEST_F(LibraryWindowHostTest, ClosingInFullScreenLeavesFullScreenAndThenHides)
{
    actions->showLibrary();
    LibraryWindow* window = actions->library().hudWindow();
    window->showFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen(); }));

    // This close is refused too, but the hide follows only after full screen has been left, so the
    // test waits instead of checking at once. By then the pending flag must be down again.
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_FALSE(window->hideOnExitFullScreenPending());

    // Shown again, it is an ordinary window that the close button hides.
    actions->showLibrary();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isFullScreen());
}

TEST_F(LibraryWindowHostTest, TheStoreIsSizedBeforeTheContentIsBuiltAndTheFirstPaintFillsIt)
{
    const QColor fill(40, 120, 200);
    QSize storeAtBuild;
    int windowsAtBuild = 0;
    actions->library().showHUD([&] {
        // Runs in the middle of showHUD(), before it has returned, so the window is looked up
        // among the top-level widgets. A missing store leaves an invalid size, which fails the
        // comparison below.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* library = qobject_cast<LibraryWindow*>(top)) {
                ++windowsAtBuild;
                storeAtBuild = library->backingStore() ? library->backingStore()->size() : QSize();
            }
        }
        auto* content = new QWidget;
        // Without this a plain child widget would not paint its palette's window colour, and the
        // pixel check would have nothing to find.
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, fill);
        content->setPalette(palette);
        return content;
    });
    LibraryWindow* window = actions->library().hudWindow();
    ASSERT_NE(window, nullptr);
    // Sized before the content's build, at the window's size, and warmed
    // once: the show does not start a second warm-up.
    EXPECT_EQ(windowsAtBuild, 1);
    EXPECT_EQ(storeAtBuild, QSize(1050, 720));
    ASSERT_NE(window->backingStore(), nullptr);
    EXPECT_EQ(window->backingStore()->size(), window->size());
    // At most one, not exactly one, because the helper may have finished and gone already.
    EXPECT_LE(window->findChildren<BackingStoreWarmup*>().size(), 1);

    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QPoint centre = window->centralWidget()->geometry().center();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The raster store paints into a QImage; with another kind of device the cast gives null
        // and the wait fails. Polling is needed because the window can be exposed before its
        // content is painted.
        const auto* image = dynamic_cast<QImage*>(window->backingStore()->paintDevice());
        return image && image->pixelColor(centre) == fill;
    }));
}

TEST(BackingStoreWarmupTest, LeavesWidgetsThatAreNotShownWindowsAlone)
{
    // A null pointer, a window not yet shown and a child widget must each be left without a store.
    // The last line also checks that starting on the child made none for its parent.
    BackingStoreWarmup::start(nullptr);
    QWidget window;
    BackingStoreWarmup::start(&window);
    EXPECT_EQ(window.backingStore(), nullptr);
    auto* child = new QWidget(&window);
    BackingStoreWarmup::start(child);
    EXPECT_EQ(child->backingStore(), nullptr);
    EXPECT_EQ(window.backingStore(), nullptr);
}

TEST(BackingStoreWarmupTest, AWindowGoneBeforeItsFirstPaintWaitsForTheWorkerAndTheHelperGoesAfterThePaint)
{
    // The first pass deletes the window straight after the show, with the helper still attached;
    // the delete has to come through without a crash or a hang. The second waits for the paint and
    // for the helper to go, then deletes a window that has none left.
    for (const bool paintFirst : {false, true}) {
        auto* window = new LibraryWindow(new QWidget);
        window->resize(1050, 720);
        window->show();
        ASSERT_NE(window->findChild<BackingStoreWarmup*>(), nullptr);
        if (paintFirst) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            QTRY_VERIFY(window->findChild<BackingStoreWarmup*>() == nullptr);
        }
        delete window;
    }
}
