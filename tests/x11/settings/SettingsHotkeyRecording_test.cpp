/*
 * Drives the settings window's hot key fields with real key presses and checks what is recorded,
 * stored, reported and grabbed afterwards. A click on a field starts a recording, which suspends
 * the grabs so that the keys reach the window and do not fire. The recorder then reports a
 * finished change, which the fixture turns into toast text, or ends quietly when cancelled. Focus
 * matters throughout: the window must be active to record, and tests move the focus away before
 * checking that a combination works globally.
 */
#include "core/hotkeys/HotkeyManager.h"
#include "core/settings/UserDefaults.h"
#include "core/shell/CaptureMessages.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"
#include "ui/settings/SettingsView.h"
#include "ui/windows/HotkeyRecorderButton.h"
#include "ui/windows/ShellWindowActions.h"
#include "x11/support/KeyboardLayout.h"
#include "x11/support/X11TestKeyboard.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::KeyboardLayout;
using kestrum::test::X11TestKeyboard;
namespace keycode = kestrum::test::keycode;
namespace bits = kestrum::hotkeymodifierbits;

namespace {

// The settings window over the real X11 grabs, driven by synthetic key
// presses from the X server.
class SettingsHotkeyRecordingTest : public ::testing::Test {
protected:
    X11TestKeyboard keyboard;
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    std::unique_ptr<X11GlobalHotkeyBackend> backend = std::make_unique<X11GlobalHotkeyBackend>();
    std::unique_ptr<HotkeyManager> manager = std::make_unique<HotkeyManager>(defaults, backend.get());
    // Created in SetUp once the actions are registered, and declared after the manager because it
    // keeps a pointer to it.
    std::unique_ptr<ShellWindowActions> actions;
    QList<HotkeyAction> fired;
    QStringList messages;
    // Counts finished changes apart from `messages`, as a result need not produce a toast. Zero
    // therefore means that no change was reported at all.
    int changes = 0;

    void SetUp() override
    {
        ASSERT_TRUE(backend->isAvailable());
        // The expected messages are English text, so the language is fixed before the window is
        // made. This store is shared by the process and outlives the fixture, which is why
        // TearDown takes the value out again.
        UserDefaults::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
        manager->registry().setRetryInterval(50);
        for (HotkeyAction action : allHotkeyActions())
            manager->registerAction(action, [this, action] { fired << action; });
        QObject::connect(&manager->recorder(), &HotkeyRecorder::hotkeyChangeFinished, [this](HotkeyAction action, const HotkeyChangeResult& result) {
            ++changes;
            if (auto toast = CaptureMessages::hotkeyChangeToast(action, result, AppLanguage::en))
                messages << toast->text;
        });
        actions = std::make_unique<ShellWindowActions>(manager.get());
        actions->openSettings();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        // The X server delivers keys to the focused window, so a recording would receive nothing
        // if the window were merely visible.
        focusSettings();
    }
    void TearDown() override
    {
        keyboard.releaseAll();
        // The window goes while the manager it points to and the language setting are both still
        // there.
        actions.reset();
        UserDefaults::shared().remove(QStringLiteral("appLanguage"));
    }

    SettingsWindow* window() { return actions->settingsWindow(); }
    HotkeyRecorderButton* field(const char* action)
    {
        // The fields are found by object name: "screenCapture" looks for "hotkey-screenCapture". A
        // name that matches nothing gives null.
        return window()->findChild<HotkeyRecorderButton*>(QStringLiteral("hotkey-") + QLatin1String(action));
    }
    // Returns void because the fatal gtest assertions can't be used in a function that returns a
    // value.
    void focusSettings()
    {
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window(); }));
    }
    bool allRegistered() const
    {
        for (HotkeyAction action : allHotkeyActions()) {
            if (!manager->isRegistered(action))
                return false;
        }
        return true;
    }
    // Expects the click to take effect before it returns, so nothing here waits. By the end no
    // action is registered; a combination pressed next goes to the window and can't fire, even if
    // it belongs to another action.
    void startRecording(HotkeyRecorderButton* f)
    {
        QTest::mouseClick(f, Qt::LeftButton);
        ASSERT_EQ(manager->recorder().recordingAction(), f->action());
        ASSERT_TRUE(manager->hotkeysSuspended());
        for (HotkeyAction action : allHotkeyActions())
            ASSERT_FALSE(manager->isRegistered(action));
    }
};

} // namespace

TEST_F(SettingsHotkeyRecordingTest, ARecordedCombinationIsSavedAndCapturesAtOnce)
{
    HotkeyRecorderButton* f = field("screenCapture");
    ASSERT_TRUE(f);
    startRecording(f);
    keyboard.tap(XK_k, {XK_Control_L, XK_Alt_L});
    // recordingAction() is empty when nothing is being recorded, so this waits for the recording
    // to end, whatever its result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->recorder().recordingAction(); }));
    EXPECT_EQ(manager->screenCapture(), (HotkeySpec{40, bits::control | bits::option, QStringLiteral("K")}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Hotkey saved: Ctrl+Alt+K")});
    EXPECT_TRUE(fired.isEmpty()) << "nothing fires while recording";
    // The grabs may come back a little after the recording has ended, so this is waited for and
    // not checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allRegistered(); }));
    // Kept for the next start.
    EXPECT_EQ(HotkeyManager::load(defaults, QStringLiteral("hotkey.screenCapture"), HotkeySpec{}),
        manager->screenCapture());

    // With the focus off the settings window, the press below can reach us through the grab alone.
    keyboard.focusPointerRoot();
    keyboard.tap(XK_k, {XK_Control_L, XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::screenCapture}; }));
    // The old combination is free again.
    keyboard.tap(XK_s, {XK_Alt_L, XK_Shift_L});
    // Sent after the old Alt+Shift+S as a marker. Had the old combination fired, the second entry
    // would be screenCapture and the check of the last entry would fail.
    keyboard.tap(XK_c, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired.last(), HotkeyAction::copyPrompt);
}

TEST_F(SettingsHotkeyRecordingTest, ACombinationInUseIsRefusedNamingTheOtherAction)
{
    const HotkeySpec before = manager->screenCapture();
    startRecording(field("screenCapture"));
    keyboard.tap(XK_c, {XK_Alt_L});
    // A refusal counts as a finished change too, so waiting for the counter works although the
    // stored combination stays as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }));
    EXPECT_EQ(manager->screenCapture(), before);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Combination Alt+C is already used by Copy prompt")});
    EXPECT_TRUE(fired.isEmpty()) << "the other action's hot key did not fire while recording";
    ASSERT_TRUE(QTest::qWaitFor([&] { return allRegistered(); }));
}

TEST_F(SettingsHotkeyRecordingTest, EscapeEndsTheRecordingWithoutAChange)
{
    const HotkeySpec before = manager->copyPrompt();
    startRecording(field("copyPrompt"));
    keyboard.tap(XK_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->recorder().recordingAction(); }));
    EXPECT_EQ(manager->copyPrompt(), before);
    // Cancelling reports nothing, unlike a refusal: there is neither a result nor a toast.
    EXPECT_EQ(changes, 0);
    // Checked without a wait: once a recording is cancelled the actions are expected to be
    // registered again already.
    EXPECT_TRUE(allRegistered());
}

TEST_F(SettingsHotkeyRecordingTest, ClosingTheWindowMidRecordingGivesBackEveryHotKey)
{
    startRecording(field("hudToggle"));
    // A held modifier shows up in the field before the window goes.
    keyboard.press(XK_Control_L);
    // Shows that keys really reach the recorder before the window is closed, so that the close
    // interrupts a recording in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->recorder().recordingLiveModifiers() == bits::control; }));
    keyboard.release(XK_Control_L);
    window()->close();
    // Closing has to end the recording within the call. If it went on with no window to receive
    // keys, the hot keys would stay suspended.
    EXPECT_FALSE(manager->recorder().recordingAction());
    EXPECT_TRUE(allRegistered());
    keyboard.focusPointerRoot();
    keyboard.tap(XK_c, {XK_Alt_L});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{HotkeyAction::copyPrompt}; }));
    EXPECT_EQ(changes, 0);
}

// A key is recorded by its place, so the symbol shown is the one the stored
// code always shows: the French "&/1" key is 1, the Russian "С" key is C, the
// German Z key (where US has Y) is Y.
TEST_F(SettingsHotkeyRecordingTest, RecordingReadsTheKeysPlaceUnderEveryLayout)
{
    KeyboardLayout layouts;
    const quint64 ctrlAlt = bits::control | bits::option;
    struct Case {
        const char* layout;
        const char* action;
        quint8 key;
        HotkeySpec recorded;
    };
    // A combination saved by one row stays in force for the next, so the rows use different keys.
    // One already taken by another action would be refused and not saved. In the last row the
    // German layout prints Z on the key, yet code 16 and the symbol Y are expected.
    const Case cases[] = {
        {"fr", "screenCapture", keycode::ae01, {18, ctrlAlt, QStringLiteral("1")}},
        {"ru", "hudToggle", keycode::ab03, {8, ctrlAlt, QStringLiteral("C")}},
        {"de", "openSettings", keycode::ad06, {16, ctrlAlt, QStringLiteral("Y")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(KeyboardLayout::set(QString::fromLatin1(c.layout))) << c.layout;
        HotkeyRecorderButton* f = field(c.action);
        ASSERT_TRUE(f) << c.action;
        startRecording(f);
        // Pressed by keycode, because the row is about a place on the keyboard and the symbol
        // there depends on the layout just set.
        keyboard.tapKeycode(c.key, {XK_Control_L, XK_Alt_L});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->recorder().recordingAction(); })) << c.layout;
        EXPECT_EQ(manager->spec(f->action()), c.recorded) << c.layout;
        ASSERT_TRUE(QTest::qWaitFor([&] { return allRegistered(); })) << c.layout;

        // The new combination fires on that key, under this layout too.
        fired.clear();
        keyboard.focusPointerRoot();
        keyboard.tapKeycode(c.key, {XK_Control_L, XK_Alt_L});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired == QList<HotkeyAction>{f->action()}; })) << c.layout;
        // Gives the focus back for the next row, whose keys must arrive in the settings window
        // again.
        focusSettings();
    }
}
