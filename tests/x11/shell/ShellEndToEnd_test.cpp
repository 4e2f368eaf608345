/*
 * Runs the assembled shell from input to stored result: a hot key, a drag or a D-Bus call starts a
 * capture, the capture service writes it to the store, and a toast reports the outcome. Each test
 * prepares its settings, selection or foreign grabs and then calls startShell(), because the
 * combinations are grabbed and the language matters from there on. Toasts are collected in one
 * list, and waiting for their number is how most tests know that a step has ended. The shell
 * borrows the backends and the store, so it goes first in teardown, and it can be rebuilt over the
 * same store to act as a restart.
 */
#include "core/capture/CaptureFixture.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "platform/x11/X11FrontmostApplicationProvider.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticCopy.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/CaptureToastPresenter.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/shell/PrivateSessionBus.h"
#include "ui/shell/ShellComposition.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/ShellWindowActions.h"
#include "x11/capture/ForeignWindowClient.h"
#include "x11/capture/OverlayPointer.h"
#include "x11/support/ExampleEditor.h"
#include "x11/support/FakeX11Client.h"
#include "x11/support/OtherClientGrab.h"
#include "x11/support/X11TestKeyboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The whole road on the real X server: a hot key pressed with XTest, the
// selection of the client in front, the capture service, the store on disk,
// and the toast. Only the language analysis runs on fake backends.
class ShellEndToEndTest : public ::testing::Test {
protected:
    // Declared first so that it outlives the shell, which works on its defaults, container and
    // service. It also survives shell.reset(), so a second shell finds what the first one stored.
    CaptureFixture capture;
    X11TestKeyboard keyboard;
    FakeX11Client app;
    X11GlobalHotkeyBackend hotkeyBackend;
    X11FrontmostApplicationProvider frontmost;
    X11SelectionReader selections;
    X11SyntheticCopy syntheticCopy;
    // Empty until startShell(), which leaves a test room to set the language or take a combination
    // away beforehand.
    std::unique_ptr<ShellComposition> shell;
    QStringList toasts;

    void SetUp() override
    {
        // The tests compare toast texts, so a language left in the shared settings must not decide
        // them. The one test that wants Russian sets it after this.
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        ASSERT_NO_FATAL_FAILURE(test::bringExampleEditorToFront(app));
    }
    void TearDown() override
    {
        // Destroyed before the members it refers to, and before the keys are released, so that no
        // hot key is handled during the cleanup.
        shell.reset();
        keyboard.releaseAll();
        keyboard.focusPointerRoot();
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
    }

    void startShell()
    {
        // The last callback stands for the accessibility alert and answers cancel at once, so no
        // dialog can hold up a test.
        shell = std::make_unique<ShellComposition>(ShellComposition::Backends{
            capture.defaults, *capture.container, *capture.service, &hotkeyBackend, frontmost, selections,
            syntheticCopy,
            // The client in front belongs to this process: stand in for another one.
            /*ownProcessIdentifier=*/1, [this] { return syntheticCopy.isAvailable(); },
            [](bool) { return AccessibilityAlert::Choice::cancel; }});
        // Connected before start(), because a combination that is refused at the start is already
        // worth a toast.
        QObject::connect(&shell->delegate().toasts(), &CaptureToastPresenter::toastShown,
                         [this](const QString& text) { toasts.append(text); });
        shell->start();
    }

    void pressCopyPromptHotkey()
    {
        // The default combination: Alt+C.
        keyboard.tap(XK_c, {XK_Alt_L});
    }

    // Records a combination for `action` in the settings window: the recording
    // starts as a click on the action's row starts it, then the keys arrive
    // at the window; the window closes afterwards.
    void record(HotkeyAction action, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        shell->windows().openSettings();
        SettingsWindow* settings = shell->windows().settingsWindow();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
        // Started through the recorder and not by a mouse click, so the test needs no knowledge of
        // where the row is drawn.
        shell->hotkeys().recorder().toggleRecording(action);
        ASSERT_TRUE(shell->hotkeys().hotkeysSuspended());
        // Goes straight to the window as a Qt event and not through the X server, so the recording
        // does not depend on which window has the focus.
        QTest::keyClick(settings->windowHandle(), key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shell->hotkeys().recorder().recordingAction(); }, 5000));
        settings->close();
    }

    // Satisfied by more toasts than asked for, so the tests compare the list or its size
    // afterwards to notice an extra one. The long limit leaves time for a whole capture.
    bool waitForToasts(qsizetype count) { return QTest::qWaitFor([&] { return toasts.size() >= count; }, 20000); }
};

QString fileText(const QString& path)
{
    QFile f(path);
    // The placeholder keeps a file that can't be opened apart from an empty one when a comparison
    // fails.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

} // namespace

TEST_F(ShellEndToEndTest, HotkeyStoresTheSelectedTextWithItsSourceAndASecondPressIsADuplicate)
{
    startShell();
    ASSERT_TRUE(shell->hotkeys().isRegistered(HotkeyAction::copyPrompt));
    app.ownPrimary("  Plan a garden with native plants \n");

    pressCopyPromptHotkey();
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Prompt saved.")});
    QList<PromptItem> prompts = capture.prompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].sourceApp, QStringLiteral("Example Text Editor"));
    EXPECT_EQ(prompts[0].captureTypeRaw, QStringLiteral("text"));
    ASSERT_TRUE(prompts[0].textFilePath.has_value());
    // The spaces and the line break around the selection were taken off before the text reached
    // the file.
    EXPECT_EQ(fileText(*prompts[0].textFilePath), QStringLiteral("Plan a garden with native plants"));

    // The selection hasn't changed, so the same text comes in again. It is reported as a duplicate
    // and the store still has one prompt.
    pressCopyPromptHotkey();
    ASSERT_TRUE(waitForToasts(2));
    EXPECT_EQ(toasts.last(), QStringLiteral("This text prompt is already in your library."));
    EXPECT_EQ(capture.prompts().size(), 1);
}

TEST_F(ShellEndToEndTest, SavedToastIsRussianWithRussianChosen)
{
    // Set before the shell starts, and removed again by TearDown, since the shared settings
    // outlive this test.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    startShell();
    app.ownPrimary("Составь план сада");

    pressCopyPromptHotkey();
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts.last(), QStringLiteral("Промпт сохранён."));
    const QList<PromptItem> prompts = capture.prompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].sourceApp, QStringLiteral("Example Text Editor"));
}

TEST_F(ShellEndToEndTest, ACombinationHeldByAnotherClientAtStartIsReportedByItsAction)
{
    // The grab has to exist before the shell starts, so that the refusal happens during its first
    // registration.
    OtherClientGrab other(keyboard, XK_c, XCB_MOD_MASK_1);
    ASSERT_TRUE(other.ok());
    startShell();
    EXPECT_FALSE(shell->hotkeys().isRegistered(HotkeyAction::copyPrompt));
    // One refused combination must not keep the others from being registered.
    EXPECT_TRUE(shell->hotkeys().isRegistered(HotkeyAction::screenCapture));

    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Combination Alt+C for Copy prompt is taken by another application")});
    // Reported once, not at every retry. Kept: a retry that fails again leaves
    // nothing to wait for, so a few retry intervals pass (shortened, quickly).
    constexpr int kRetryMs = 100;
    HotkeyRegistry& registry = shell->hotkeys().registry();
    registry.setRetryInterval(kRetryMs);
    ASSERT_TRUE(registry.retryScheduled());
    // 3 * 100 + 50 gives 350 ms, enough for three intervals of 100 ms to run out with half of one
    // to spare.
    QTest::qWait(3 * kRetryMs + kRetryMs / 2);
    // A retry's answer may be on its way; the one after it is scheduled then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return registry.retryScheduled(); }, 5000)) << "still retrying";
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(ShellEndToEndTest, ScreenshotHotkeyOpensTheOverlayADragStoresItAndEscapeCancels)
{
    // The block covers x from 200 to 600 and y from 150 to 350, so the drag from (250, 170) to
    // (450, 270) stays inside it.
    ForeignWindowClient blocks{QRect(200, 150, 400, 200)};
    startShell();
    ScreenCaptureService& screen = ScreenCaptureService::shared();
    // An overlay that exists may not have the keyboard yet. Escape sent too early would go
    // elsewhere and the cancel would never come, so both conditions are waited for.
    const auto overlayHoldsTheKeyboard = [&] {
        return QTest::qWaitFor([&] { return screen.overlayWindow() && screen.overlayWindow()->holdsKeyboard(); }, 5000);
    };

    // The default combination: Alt+Shift+S.
    keyboard.tap(XK_s, {XK_Alt_L, XK_Shift_L});
    ASSERT_TRUE(overlayHoldsTheKeyboard());
    // A real drag: press, move, release, each a server event.
    blocks.drag({250, 170}, {450, 270}, overlaySelectionReaches(screen));
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Screenshot saved.")});
    const QList<PromptItem> prompts = capture.prompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].captureTypeRaw, QStringLiteral("screenshot"));
    EXPECT_EQ(prompts[0].sourceApp, QStringLiteral("Example Text Editor"));
    ASSERT_TRUE(prompts[0].imageFilePath.has_value());
    const std::optional<QImage> stored = capture.files.loadImage(*prompts[0].imageFilePath);
    ASSERT_TRUE(stored.has_value());
    // The drag spans 450 - 250 = 200 by 270 - 170 = 100. The size is compared in device
    // independent units, as the image has more pixels on a scaled screen.
    EXPECT_EQ(stored->deviceIndependentSize().toSize(), QSize(200, 100));

    keyboard.tap(XK_s, {XK_Alt_L, XK_Shift_L});
    ASSERT_TRUE(overlayHoldsTheKeyboard());
    keyboard.tap(XK_Escape);
    ASSERT_TRUE(waitForToasts(2));
    EXPECT_EQ(toasts.last(), QStringLiteral("Screenshot capture cancelled."));
    EXPECT_EQ(capture.prompts().size(), 1);
    EXPECT_TRUE(blocks.canGrabKeyboard()) << "the keyboard is free again";
}

TEST_F(ShellEndToEndTest, SaveTextOnTheSessionBusStoresTheTextFromTheApplicationInFront)
{
    // A bus of its own keeps the test away from the user's session, where the service name might
    // already be taken.
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    startShell();
    KestrumSessionService service;
    shell->delegate().attachSessionService(service);
    // Service and client get separate connections, so that the call really crosses the bus. The
    // names are needed again at the end to close both.
    const QString serviceConnection = QStringLiteral("shell-end-to-end-service");
    const QString clientConnection = QStringLiteral("shell-end-to-end-client");
    ASSERT_EQ(service.registerOn(QDBusConnection::connectToBus(bus.address(), serviceConnection)),
              KestrumSessionService::Registration::registered);

    {
        // The inner block ends the client's connection object and the pending call before the
        // connection is closed by name.
        QDBusConnection client = QDBusConnection::connectToBus(bus.address(), clientConnection);
        QDBusMessage message =
            QDBusMessage::createMethodCall(KestrumSessionService::serviceName, KestrumSessionService::objectPath,
                                           KestrumSessionService::interfaceName, QStringLiteral("SaveText"));
        message.setArguments({QStringLiteral("  A prompt sent by another program\n")});
        // The reply comes once the capture has ended, with its outcome.
        QDBusPendingCall pending = client.asyncCall(message, 60000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 65000));
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
        EXPECT_EQ(pending.reply().arguments().value(0).toString(), QStringLiteral("saved"));
    }
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Prompt saved.")});
    const QList<PromptItem> prompts = capture.prompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].sourceApp, QStringLiteral("Example Text Editor"));
    ASSERT_TRUE(prompts[0].textFilePath.has_value());
    EXPECT_EQ(fileText(*prompts[0].textFilePath), QStringLiteral("A prompt sent by another program"));

    QDBusConnection::disconnectFromBus(clientConnection);
    QDBusConnection::disconnectFromBus(serviceConnection);
}

TEST_F(ShellEndToEndTest, ACaptureJoinsTheLibrarysRowsWithoutAWholeReadOfTheStore)
{
    startShell();
    LibraryRowsSource* rows = shell->windows().libraryRows();
    ASSERT_NE(rows, nullptr);
    // As the library window asks for them when it is shown.
    rows->request();
    // The first read of the store has to be over before the counting loader is put in, or it could
    // be counted as a read caused by a capture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->hasRows() && !rows->rows().isLoading(); }, 20000));
    std::atomic<int> wholeReads = 0;
    // Still loads the rows as usual, so a whole read would work and be noticed by the count alone.
    // The counter is atomic because a loader may run on another thread.
    rows->rows().setLoader([&wholeReads](const QString& path, const QString& language) {
        ++wholeReads;
        return LibraryRowsLoader::load(path, language);
    });

    for (const QString& text : {QStringLiteral("The first prompt kept while the library is shown"),
                                QStringLiteral("A second one right after it")}) {
        const std::optional<CaptureOutcome> outcome = capture.captureText(text);
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->kind, CaptureOutcome::Kind::saved);
        // The new prompt's row is there when the capture ends, read alone.
        EXPECT_FALSE(rows->rows().isRefreshing());
        const QList<PromptItem> stored = capture.prompts();
        ASSERT_FALSE(stored.isEmpty());
        // Goes through the stored prompts and not just the newest: on the second pass the first
        // prompt's row must still be there as well.
        for (const PromptItem& p : stored)
            EXPECT_TRUE(rows->rows().positionOf(p.id)) << p.title.toStdString();
    }
    // Lets work that was posted for later have its turn, so that a read requested that way isn't
    // missed by the count.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rows->records().size(), 2);
    EXPECT_EQ(wholeReads, 0);
}

TEST_F(ShellEndToEndTest, AChangedCombinationCapturesAtOnceAndAfterARestart)
{
    startShell();
    const HotkeySpec altK{40, hotkeymodifierbits::option, "K"};
    record(HotkeyAction::copyPrompt, Qt::Key_K, Qt::AltModifier);
    // The first toast belongs to the saved change, so the capture below waits for the second.
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_TRUE(shell->hotkeys().isRegistered(HotkeyAction::copyPrompt));
    EXPECT_EQ(toasts.last(), QStringLiteral("Hotkey saved: Alt+K"));

    app.ownPrimary("First prompt after the change");
    keyboard.tap(XK_k, {XK_Alt_L});
    ASSERT_TRUE(waitForToasts(2));
    EXPECT_EQ(toasts.last(), QStringLiteral("Prompt saved."));

    // A new start reads the stored combination and grabs it.
    shell.reset();
    // The list is emptied so that waiting for one toast means one from the new shell and isn't met
    // by an old one.
    toasts.clear();
    startShell();
    EXPECT_TRUE(shell->hotkeys().isRegistered(HotkeyAction::copyPrompt));
    // The new shell was told nothing about the change, so this value can only come from the stored
    // settings.
    EXPECT_EQ(shell->hotkeys().copyPrompt(), altK);
    // Different words from the first prompt, or the capture would be reported as a duplicate and
    // the count below would stay at one.
    app.ownPrimary("Second prompt after the restart");
    keyboard.tap(XK_k, {XK_Alt_L});
    ASSERT_TRUE(waitForToasts(1));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Prompt saved.")});
    EXPECT_EQ(capture.prompts().size(), 2);
}

TEST_F(ShellEndToEndTest, AChangeToACombinationAnotherClientHoldsIsSavedAndThenReported)
{
    startShell();
    // Taken after the start, which does not touch the defaults: Ctrl+Alt+K is none of them. The
    // conflict appears when the recorded change is applied.
    OtherClientGrab other(keyboard, XK_k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    ASSERT_TRUE(other.ok());
    const HotkeySpec ctrlAltK{40, hotkeymodifierbits::control | hotkeymodifierbits::option, "K"};
    record(HotkeyAction::copyPrompt, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitForToasts(2));
    // The choice is kept although the grab failed. Being stored and being registered are separate
    // states, and the last check shows that the second is missing here.
    EXPECT_EQ(shell->hotkeys().copyPrompt(), ctrlAltK);
    EXPECT_EQ(toasts, (QStringList{QStringLiteral("Hotkey saved: Ctrl+Alt+K"),
                                   QStringLiteral("Combination Ctrl+Alt+K for Copy prompt is taken by another application")}));
    EXPECT_FALSE(shell->hotkeys().isRegistered(HotkeyAction::copyPrompt));
}
