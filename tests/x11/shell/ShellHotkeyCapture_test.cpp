/*
 * Runs the shell against a live X server: a synthesized key press goes through the hot key backend
 * and manager to the delegate, which captures the selection and passes it to a recording pipeline.
 * The outcome comes back as toast texts gathered in a list. Everything after the tap is
 * asynchronous, so the tests wait on that list before looking at the pipeline. The editor must be
 * in front and the hot key registered before the first tap, which the fixture's set-up ensures.
 */
#include "core/hotkeys/HotkeyManager.h"
#include "core/settings/UserDefaults.h"
#include "core/shell/SelectedTextCapture.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/x11/X11FrontmostApplicationProvider.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticCopy.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/CaptureToastPresenter.h"
#include "ui/shell/ShellFakes.h"
#include "x11/support/ExampleEditor.h"
#include "x11/support/FakeX11Client.h"
#include "x11/support/QtConnection.h"
#include "x11/support/X11TestKeyboard.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The shell on the real X server: the copy-prompt hot key pressed with XTest
// reaches the capture with the selection of the client in front.
class ShellHotkeyCaptureTest : public ::testing::Test {
protected:
    X11TestKeyboard keyboard;
    FakeX11Client app;
    // Members initialize in declaration order: this directory must stay above the defaults that
    // take their path from it, just as the provider, reader and copy stand above the objects built
    // on them.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("Kestrum.conf"))};
    X11GlobalHotkeyBackend hotkeyBackend;
    std::unique_ptr<HotkeyManager> hotkeys;
    X11FrontmostApplicationProvider provider;
    // The client in front belongs to this process: stand in for another one.
    WorkspaceMonitor workspace{provider, /*ownProcessIdentifier=*/1};
    X11SelectionReader reader;
    X11SyntheticCopy copy;
    SelectedTextCapture selectedText{workspace, reader, copy};
    RecordingCapturePipeline pipeline;
    RecordingWindowActions windows;
    std::unique_ptr<AppDelegate> delegate;
    QStringList toasts;

    void SetUp() override
    {
        // The language is kept in the shared defaults, not in the per-test file, so a leftover
        // value would change the toast texts the tests compare.
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
        ASSERT_NO_FATAL_FAILURE(test::bringExampleEditorToFront(app));

        hotkeys = std::make_unique<HotkeyManager>(defaults, &hotkeyBackend);
        AppDelegate::Services services;
        services.defaults = &defaults;
        services.hotkeys = hotkeys.get();
        services.workspace = &workspace;
        services.selectedText = &selectedText;
        services.pipeline = &pipeline;
        services.windows = &windows;
        services.captureAccessAvailable = [this] { return copy.isAvailable(); };
        // Answers at once with cancel, so no dialog can block a test.
        services.runAccessibilityAlert = [](bool) { return AccessibilityAlert::Choice::cancel; };
        delegate = std::make_unique<AppDelegate>(std::move(services));
        // Connected before launch ends, so a toast shown during launch would be recorded too; the
        // tests rely on the list being empty until their first key press.
        QObject::connect(&delegate->toasts(), &CaptureToastPresenter::toastShown,
                         [this](const QString& text) { toasts.append(text); });
        delegate->applicationDidFinishLaunching();
        // Without this check a combination that could not be registered would only show as a
        // timeout in the tests.
        ASSERT_TRUE(hotkeys->isRegistered(HotkeyAction::copyPrompt));
    }
    void TearDown() override
    {
        // The delegate holds raw pointers to the hot key manager and the other services, so it
        // goes first.
        delegate.reset();
        hotkeys.reset();
        keyboard.focusPointerRoot();
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
    }

    void pressCopyPromptHotkey()
    {
        // The default combination: Alt+C.
        keyboard.tap(XK_c, {XK_Alt_L});
    }
};

} // namespace

TEST_F(ShellHotkeyCaptureTest, HotkeyCapturesThePrimarySelectionWithItsSource)
{
    app.ownPrimary("  a prompt from the editor \n");
    pressCopyPromptHotkey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 5000));
    ASSERT_EQ(pipeline.calls.size(), 1);
    EXPECT_EQ(pipeline.calls[0].kind, QStringLiteral("text"));
    // The two leading spaces and the trailing space and newline are gone by the time the pipeline
    // is called; inner spaces stay.
    EXPECT_EQ(pipeline.calls[0].text, QStringLiteral("a prompt from the editor"));
    EXPECT_EQ(pipeline.calls[0].source.name, QStringLiteral("Example Text Editor"));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Prompt saved.")});

    // The same text again: the pipeline answers duplicate and the toast says so.
    pipeline.nextOutcome = CaptureOutcome::duplicate();
    pressCopyPromptHotkey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 2; }, 5000));
    // The second press still reaches the pipeline: the shell does not filter repeats itself.
    EXPECT_EQ(pipeline.calls.size(), 2);
    EXPECT_EQ(toasts.last(), QStringLiteral("This text prompt is already in your library."));
}

TEST_F(ShellHotkeyCaptureTest, SavedToastIsRussianWithRussianChosen)
{
    // Set after launch has finished, so the toast has to follow the language in force when it is
    // shown, not the one at startup.
    UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    app.ownPrimary("текст для сохранения");
    pressCopyPromptHotkey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 5000));
    EXPECT_EQ(toasts.last(), QStringLiteral("Промпт сохранён."));
}

TEST_F(ShellHotkeyCaptureTest, ToastDoesNotTakeTheFocusFromTheApplication)
{
    app.ownPrimary("keep my focus");
    pressCopyPromptHotkey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.isEmpty(); }, 5000));
    // A toast that took the focus would have done so by the time it is on the
    // screen and the server has every request Qt sent.
    CaptureToastPanel* panel = delegate->toasts().currentPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QCoreApplication::processEvents();
    ASSERT_TRUE(syncQtConnection());
    // X keeps requests in order only within one connection, so without the sync above this query
    // could overtake a focus change made by Qt.
    xcb_connection_t* c = keyboard.connection();
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->focus, app.window());
    std::free(focus);
}
