/*
 * Checks the windows beside the library in two groups. Statistics, backups, about and settings are
 * made at their first opening, hidden on closing and shown again as the same object, so one table
 * drives their shared tests. The tags window is deleted when dismissed and made anew at the next
 * opening. The remaining tests cover titles that follow the language setting, the warming of the
 * backing store at the first show, and placement on the screen, also for a window too large for
 * it.
 */
#include "ShellWindowsFixture.h"

#include "core/l10n/L10n.h"
#include "ui/windows/AllTagsWindow.h"
#include "ui/windows/BackingStoreWarmup.h"
#include "ui/windows/SecondaryWindow.h"
#include "ui/windows/SettingsWindow.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace kestrum;

namespace {

class SecondaryWindowsTest : public test::ShellWindowsFixture {};

struct KeptWindowCase {
    const char* name;
    // Holds a pointer to a member function; std::function calls it on the ShellWindowActions
    // passed in.
    std::function<void(ShellWindowActions&)> open;
    // Gives null until `open` has been called for the first time.
    std::function<QWidget*(ShellWindowActions&)> window;
    QString title;
    QSize size;
    bool resizable;
};

// One row for each window that outlives its closing. The title of the settings window has no
// application suffix, unlike the other three.
QList<KeptWindowCase> keptWindows()
{
    return {
        {"statistics", &ShellWindowActions::openStatistics,
            [](ShellWindowActions& a) -> QWidget* { return a.statisticsWindow(); },
            QStringLiteral("Statistics — Kestrum Pro"), QSize(640, 520), true},
        {"backups", &ShellWindowActions::openBackups,
            [](ShellWindowActions& a) -> QWidget* { return a.backupWindow(); },
            QStringLiteral("Backups — Kestrum Pro"), QSize(550, 400), false},
        {"about", &ShellWindowActions::openAbout,
            [](ShellWindowActions& a) -> QWidget* { return a.aboutWindow(); },
            QStringLiteral("About Kestrum — Kestrum Pro"), QSize(460, 150), false},
        {"settings", &ShellWindowActions::openSettings,
            [](ShellWindowActions& a) -> QWidget* { return a.settingsWindow(); },
            QStringLiteral("Settings"), QSize(520, 480), true},
    };
}

} // namespace

TEST_F(SecondaryWindowsTest, KeptWindowsAreMadeOnceAndShownAgainAfterClosing)
{
    for (const KeptWindowCase& c : keptWindows()) {
        SCOPED_TRACE(c.name);
        // Asking for a window must not make it; only opening does.
        EXPECT_EQ(c.window(*actions), nullptr);
        c.open(*actions);
        QWidget* first = c.window(*actions);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
        EXPECT_EQ(first->windowTitle(), c.title);
        EXPECT_EQ(first->size(), c.size);
        // A window of fixed size has equal minimum and maximum sizes, so the two must differ
        // exactly for the resizable ones.
        EXPECT_EQ(first->minimumSize() == first->maximumSize(), !c.resizable);

        c.open(*actions);
        EXPECT_EQ(c.window(*actions), first);

        // Moves the window off the centre, so that centring it again at the next opening would
        // show up in the last check. The position is read back because the window system may place
        // it a little differently.
        first->move(first->pos() + QPoint(13, 7));
        const QPoint moved = first->pos();
        EXPECT_TRUE(first->close());
        EXPECT_FALSE(first->isVisible());
        QCoreApplication::processEvents();
        QPointer<QWidget> guard(first);
        ASSERT_TRUE(guard) << "closing must only hide";

        c.open(*actions);
        EXPECT_EQ(c.window(*actions), first);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->pos(), moved);
    }
}

TEST_F(SecondaryWindowsTest, StatisticsNeedTheStore)
{
    // Of the windows tried here, only statistics refuses to open without a model context; it makes
    // no window at all.
    actions->setModelContext(nullptr);
    actions->openStatistics();
    EXPECT_EQ(actions->statisticsWindow(), nullptr);
    // The others do not need it.
    actions->openBackups();
    EXPECT_NE(actions->backupWindow(), nullptr);
}

TEST_F(SecondaryWindowsTest, StatisticsKeepsItsMinimumSize)
{
    // The minimum is smaller than the 640 × 520 it opens with, so it can be shrunk, but only this
    // far.
    actions->openStatistics();
    EXPECT_EQ(actions->statisticsWindow()->minimumSize(), QSize(520, 420));
}

// Every window's title follows a language switch while it exists, as its
// content does.
TEST_F(SecondaryWindowsTest, TitlesFollowTheInterfaceLanguage)
{
    for (const KeptWindowCase& c : keptWindows())
        c.open(*actions);
    actions->openTags();
    // The titles in each row must stand in the order in which the loop collects them. German and
    // English are written out, while the Russian ones are looked up by key, so that row checks
    // which text a window uses and not its wording.
    const struct {
        const char* language;
        QStringList titles; // statistics, backups, about, settings, tags
    } cases[] = {
        {"de", {QStringLiteral("Statistik — Kestrum Pro"), QStringLiteral("Sicherungen — Kestrum Pro"),
                QStringLiteral("Über Kestrum — Kestrum Pro"), QStringLiteral("Einstellungen"),
                QStringLiteral("Alle Tags")}},
        {"ru", {L10n::text("statistics", AppLanguage::ru) + QStringLiteral(" — Kestrum Pro"),
                L10n::text("backupsWindowTitle", AppLanguage::ru) + QStringLiteral(" — Kestrum Pro"),
                L10n::text("aboutAppMenu", AppLanguage::ru) + QStringLiteral(" — Kestrum Pro"),
                L10n::text("settingsWindowTitle", AppLanguage::ru), L10n::text("allTagsTitle", AppLanguage::ru)}},
        {"en", {QStringLiteral("Statistics — Kestrum Pro"), QStringLiteral("Backups — Kestrum Pro"),
                QStringLiteral("About Kestrum — Kestrum Pro"), QStringLiteral("Settings"), QStringLiteral("All Tags")}},
    };
    for (const auto& c : cases) {
        // Each window must change its title within this call, because the titles are read without
        // any events being processed in between. The table ends with English, which is the value
        // the shared setting is left with.
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QString::fromLatin1(c.language));
        const QStringList titles{actions->statisticsWindow()->windowTitle(), actions->backupWindow()->windowTitle(),
                                 actions->aboutWindow()->windowTitle(), actions->settingsWindow()->windowTitle(),
                                 actions->allTagsWindow()->windowTitle()};
        EXPECT_EQ(titles, c.titles) << c.language;
    }
}

TEST_F(SecondaryWindowsTest, AWindowsStoreIsSizedAndTouchedOffThisThreadWhenItFirstShows)
{
    // The tags window is made anew at each opening; statistics is kept.
    const std::function<QWidget*()> opens[] = {
        [&]() -> QWidget* {
            actions->openTags();
            return actions->allTagsWindow();
        },
        [&]() -> QWidget* {
            actions->openStatistics();
            return actions->statisticsWindow();
        },
    };
    // Tags come first and statistics second; the part after the loop relies on statistics having
    // been opened here.
    for (const auto& open : opens) {
        QWidget* window = open();
        ASSERT_NE(window, nullptr);
        // Sized by the show, before any paint could size it, with a
        // worker touching it.
        ASSERT_NE(window->backingStore(), nullptr);
        EXPECT_EQ(window->backingStore()->size(), window->size());
        EXPECT_NE(window->findChild<BackingStoreWarmup*>(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The helper must be gone once the first paint is over. The macro keeps processing events
        // while it waits, which lets that paint and the clean-up happen.
        QTRY_VERIFY(window->findChild<BackingStoreWarmup*>() == nullptr);
    }
    // Shown again, the store is there already: nothing to touch.
    QWidget* statistics = actions->statisticsWindow();
    // Statistics is only hidden by this, so the pointer stays good and its store survives. A
    // helper found after reopening would mean that a second warm-up had begun.
    ASSERT_TRUE(statistics->close());
    QCoreApplication::processEvents();
    actions->openStatistics();
    EXPECT_TRUE(statistics->isVisible());
    EXPECT_EQ(statistics->findChild<BackingStoreWarmup*>(), nullptr);
}

TEST_F(SecondaryWindowsTest, TheTagsWindowIsBroughtForwardWhileOpenAndMadeAnewAfterClosing)
{
    actions->openTags();
    QPointer<AllTagsWindow> first = actions->allTagsWindow();
    ASSERT_TRUE(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    EXPECT_EQ(first->size(), QSize(900, 650));
    EXPECT_EQ(first->minimumSize(), QSize(640, 480));

    // While the window is open, opening it again must give the same object, not a second window.
    actions->openTags();
    EXPECT_EQ(actions->allTagsWindow(), first.data());

    // The window is deleted some time after dismiss(), so the test waits for the guarded pointer
    // to turn null. The getter must then give null as well, not the old address.
    first->dismiss();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    EXPECT_EQ(actions->allTagsWindow(), nullptr);

    actions->openTags();
    ASSERT_NE(actions->allTagsWindow(), nullptr);
    EXPECT_TRUE(actions->allTagsWindow()->isVisible());
}

TEST_F(SecondaryWindowsTest, AChosenTagIsAnnouncedOnceAndTheTagsWindowStaysOpen)
{
    QSignalSpy chosen(actions.get(), &ShellWindowActions::allTagsDidSelectTag);
    actions->openTags();
    AllTagsWindow* window = actions->allTagsWindow();
    // The name contains markup on purpose: it has to arrive in the signal character for character,
    // neither escaped nor stripped.
    window->chooseTag(QStringLiteral("<b>swift</b>"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("<b>swift</b>"));
    // Lets queued events run first, so that a close put off until later would be noticed by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(actions->allTagsWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SecondaryWindowsTest, WindowsAreCentredWhenMade)
{
    actions->openBackups();
    QWidget* window = actions->backupWindow();
    const QRect screen = window->screen()->availableGeometry();
    // Allows one pixel on each axis, since the centre of a QRect is rounded to whole pixels.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(SecondaryWindowsTest, AWindowLargerThanTheScreenKeepsItsTopLeftOnIt)
{
    SecondaryWindow::Options options;
    // Wider than the free area by 200 and taller by 120. Plain centring on an area of 1920 × 1080
    // would put a window of 2120 × 1200 at (-100, -60) from the area's corner, with its title bar
    // out of reach. The corner has to stay at the area's own, and the size must not be cut down to
    // fit.
    options.size = QGuiApplication::primaryScreen()->availableGeometry().size() + QSize(200, 120);
    SecondaryWindow window(options);
    window.centreOnScreen();
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_EQ(window.geometry().topLeft(), screen.topLeft());
    EXPECT_EQ(window.size(), options.size);
}
