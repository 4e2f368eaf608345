/*
 * Drives the recording of a new key combination through real clicks and key events on a settings
 * row, and checks that the global grabs come back however the recording ends. A click on the row
 * starts it, which suspends the manager and empties the fake backend; a key with a modifier, a
 * lone Escape, a second click, or closing or destroying the window ends it. Outcomes reach
 * `results` through the recorder's signal, and a saved one arrives only once queued events have
 * run, so tests wait for it or flush the queue first.
 */
#include "core/hotkeys/HotkeyManager.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeGlobalHotkeyBackend.h"
#include "ui/windows/HotkeyRecorderButton.h"
#include "ui/windows/SettingsWindow.h"
#include "ui/windows/ShellWindowActions.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

namespace {

// The settings window with one recorder row, over a hot-key manager whose
// six combinations are grabbed through a fake backend.
class HotkeyRecordingTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeGlobalHotkeyBackend backend;
    // Built from the defaults and the backend, so it must stay below both: members are made in
    // this order and destroyed in reverse.
    HotkeyManager manager{defaults, &backend};
    std::unique_ptr<ShellWindowActions> actions;
    HotkeyRecorderButton* row = nullptr;
    QList<HotkeyChangeResult> results;

    void SetUp() override
    {
        // The callbacks do nothing; registering every action gives the baseline of six grabs that
        // expectGrabsRestored() compares with.
        for (HotkeyAction action : allHotkeyActions())
            manager.registerAction(action, [] {});
        ASSERT_EQ(backend.registered().size(), 6);
        QObject::connect(&manager.recorder(), &HotkeyRecorder::hotkeyChangeFinished, [this](HotkeyAction, const HotkeyChangeResult& r) { results << r; });
        actions = std::make_unique<ShellWindowActions>(&manager);
        actions->openSettings();
        row = new HotkeyRecorderButton(manager, HotkeyAction::hudDismiss);
        actions->settingsWindow()->setContent(row);
        // The tests send keys to the native window, so it has to be on screen and active before
        // any of them starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(actions->settingsWindow()));
        actions->settingsWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == actions->settingsWindow(); }));
    }

    void TearDown() override { actions.reset(); }

    // Keys sent to the native window pass through Qt's own delivery, as typed ones do, instead of
    // being handed straight to the row.
    QWindow* window() { return actions->settingsWindow()->windowHandle(); }

    // A fatal check in here ends only this helper, not the test that called it.
    void startRecording()
    {
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_EQ(manager.recorder().recordingAction(), HotkeyAction::hudDismiss);
        ASSERT_TRUE(row->isChecked());
        ASSERT_TRUE(manager.hotkeysSuspended());
        // Recording releases the grabs of all six actions, not just the one being changed.
        ASSERT_TRUE(backend.registered().isEmpty());
    }

    void expectGrabsRestored()
    {
        EXPECT_FALSE(manager.recorder().recordingAction());
        EXPECT_FALSE(manager.hotkeysSuspended());
        EXPECT_EQ(backend.registered().size(), 6);
        EXPECT_FALSE(row->isChecked());
    }
};

} // namespace

TEST_F(HotkeyRecordingTest, TheRowShowsTheStoredCombinationAndTheHeldModifiers)
{
    // The settings file is new, so this is the default combination. While Control is held it takes
    // the place of Alt in the text and the key stays, giving Ctrl+Esc; letting go brings the
    // stored text back.
    EXPECT_EQ(row->text(), QStringLiteral("Alt+Esc"));
    startRecording();
    QTest::keyPress(window(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(manager.recorder().recordingLiveModifiers(), bits::control);
    EXPECT_EQ(row->text(), QStringLiteral("Ctrl+Esc"));
    QTest::keyRelease(window(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(row->text(), QStringLiteral("Alt+Esc"));
}

TEST_F(HotkeyRecordingTest, AKeyWithAModifierIsRecordedAndGrabbedAtOnce)
{
    startRecording();
    QTest::keyClick(window(), Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }));
    // The expected value is in the stored form, where Alt is bits::option and the K key is key
    // code 40.
    const HotkeySpec recorded{40, bits::option | bits::shift, "K"};
    EXPECT_EQ(results[0], HotkeyChangeResult::saved(recorded));
    EXPECT_EQ(manager.spec(HotkeyAction::hudDismiss), recorded);
    EXPECT_EQ(row->text(), QStringLiteral("Alt+Shift+K"));
    expectGrabsRestored();
    // The backend is keyed by the action's raw value and has its own modifier flags, so this
    // checks that the stored bits were converted for the new grab.
    const auto grabbed = backend.registered().value(rawValue(HotkeyAction::hudDismiss));
    EXPECT_EQ(grabbed.modifiers, HotkeyModifier::Alt | HotkeyModifier::Shift);
}

TEST_F(HotkeyRecordingTest, EscapeAloneCancelsWithoutAChange)
{
    const HotkeySpec before = manager.spec(HotkeyAction::hudDismiss);
    startRecording();
    QTest::keyClick(window(), Qt::Key_Escape);
    // Checked before any queued event runs: cancelling must restore the grabs within the key press
    // itself.
    expectGrabsRestored();
    QCoreApplication::sendPostedEvents(); // a commit would already be queued
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(manager.spec(HotkeyAction::hudDismiss), before);
}

TEST_F(HotkeyRecordingTest, EscapeWithAModifierIsRecorded)
{
    startRecording();
    QTest::keyClick(window(), Qt::Key_Escape, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].kind, HotkeyChangeResult::Kind::saved);
    // Escape cancels only when pressed alone. With Control held it is stored like another key,
    // under key code 53.
    EXPECT_EQ(manager.spec(HotkeyAction::hudDismiss).keyCode, 53);
    EXPECT_EQ(manager.spec(HotkeyAction::hudDismiss).modifiers, bits::control);
    expectGrabsRestored();
}

TEST_F(HotkeyRecordingTest, ASecondClickOnTheRowStopsTheRecording)
{
    startRecording();
    QTest::mouseClick(row, Qt::LeftButton);
    expectGrabsRestored();
}

TEST_F(HotkeyRecordingTest, ClosingTheSettingsWindowMidRecordingRestoresTheGrabs)
{
    startRecording();
    // Alt goes down and no release is sent, so closing the window has to clear the live modifiers
    // itself.
    QTest::keyPress(window(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(actions->settingsWindow()->close());
    expectGrabsRestored();
    EXPECT_EQ(manager.recorder().recordingLiveModifiers(), 0u);
    QCoreApplication::sendPostedEvents(); // a commit would already be queued
    EXPECT_TRUE(results.isEmpty());
    // The window is kept; opening it again starts idle.
    actions->openSettings();
    EXPECT_FALSE(manager.recorder().recordingAction());
}

TEST_F(HotkeyRecordingTest, DestroyingTheSettingsWindowMidRecordingRestoresTheGrabs)
{
    startRecording();
    // The row belongs to the window's content and must not be touched after this, so the checks
    // ask only the manager and the backend instead of calling expectGrabsRestored(). The second
    // reset in TearDown() finds an empty pointer and does nothing.
    actions.reset();
    EXPECT_FALSE(manager.recorder().recordingAction());
    EXPECT_EQ(backend.registered().size(), 6);
}
