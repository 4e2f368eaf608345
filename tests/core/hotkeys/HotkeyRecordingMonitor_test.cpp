/*
 * Sends key events through Qt while a monitor filters the application's events, and checks which
 * keys become a hotkey recording and which still reach a text field. A test starts a recording on
 * the manager's recorder, sends keys to the window, then reads the outcome from the recorder's
 * state, its finished signal and the field's text. Settings go to a temporary file and the system
 * side is a fake backend, so no real hotkey is taken. Results come through the event loop, so a
 * test has to wait for them or flush posted events before it judges.
 */
#include "core/hotkeys/HotkeyManager.h"
#include "core/hotkeys/HotkeyRecordingMonitor.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeGlobalHotkeyBackend.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
namespace bits = kestrum::hotkeymodifierbits;

namespace {

class HotkeyRecordingMonitorTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are built in the order they are declared, and the chain depends on it: the settings
    // need the directory, the manager needs settings and backend, and the monitor needs the
    // manager's recorder. Moving one up would pass on an object that does not exist yet.
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeGlobalHotkeyBackend backend;
    HotkeyManager manager{defaults, &backend};
    HotkeyRecordingMonitor monitor{manager.recorder()};
    QLineEdit field;

    void SetUp() override
    {
        // A filter on the application object sees an event before the receiving window does, which
        // is what lets the monitor withhold a key. TearDown takes it off so that it sees nothing
        // of later tests.
        qApp->installEventFilter(&monitor);
        field.show();
        field.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    void TearDown() override { qApp->removeEventFilter(&monitor); }
    // The native window exists only once the widget has been shown, so this is usable after SetUp
    // and not before.
    QWindow* window() { return field.windowHandle(); }
};

} // namespace

TEST_F(HotkeyRecordingMonitorTest, KeysPassUntouchedWhileNotRecording)
{
    // Keys go to the window rather than to the widget, so they take the route of real input,
    // including the application's filter and shortcut handling.
    QTest::keyClick(window(), 'a');
    QTest::keyClick(window(), 'b');
    EXPECT_EQ(field.text(), "ab");
}

TEST_F(HotkeyRecordingMonitorTest, ARecordedCombinationIsCommittedAndNeverReachesTheWindow)
{
    QList<HotkeyChangeResult> results;
    QObject::connect(&manager.recorder(), &HotkeyRecorder::hotkeyChangeFinished, [&](HotkeyAction, const HotkeyChangeResult& r) { results << r; });
    int shortcutFired = 0;
    // A second witness beside the field's text: if the recorded combination slipped past the
    // monitor, this shortcut on the same keys would fire.
    QShortcut shortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_K), &field);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcutFired; });

    manager.recorder().toggleRecording(HotkeyAction::copyPrompt);
    QTest::keyPress(window(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(manager.recorder().recordingLiveModifiers(), bits::option);
    QTest::keyPress(window(), Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
    // 0xA0000 is option (0x80000) plus shift (0x20000), so the live value grows as modifiers go
    // down.
    EXPECT_EQ(manager.recorder().recordingLiveModifiers(), quint64(0xA0000));

    // A plain key is not recorded and types as usual.
    QTest::keyClick(window(), Qt::Key_X);
    EXPECT_EQ(field.text(), "x");

    QTest::keyClick(window(), Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier);
    // The result arrives only when the event loop runs. ASSERT is needed here because results[0]
    // below must not be read from an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], HotkeyChangeResult::saved({40, 0xA0000, "K"}));
    EXPECT_EQ(field.text(), "x");
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_FALSE(manager.recorder().recordingAction());
}

TEST_F(HotkeyRecordingMonitorTest, EscapeCancelsTheRecording)
{
    int callbacks = 0;
    QObject::connect(&manager.recorder(), &HotkeyRecorder::hotkeyChangeFinished, [&](HotkeyAction, const HotkeyChangeResult&) { ++callbacks; });
    manager.recorder().toggleRecording(HotkeyAction::hudDismiss);
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_FALSE(manager.recorder().recordingAction());
    QCoreApplication::sendPostedEvents(); // a commit would already be queued
    EXPECT_EQ(callbacks, 0);
    // Cancelling leaves the action's hotkey as it was, here still the default.
    EXPECT_EQ(manager.hudDismiss(), defaultSpec(HotkeyAction::hudDismiss));
}

// A real key event names its key by scan code: the key's place decides the
// recorded key, whatever character the active layout gives it.
TEST_F(HotkeyRecordingMonitorTest, AKeyIsRecordedByItsPlaceOnTheKeyboard)
{
    const quint64 ctrlAlt = bits::control | bits::option;
    // The fake backend ties scan codes to key names, and the recorder's answer follows from those.
    // Scan code 54 is AB03, so it is recorded as key code 8 with the symbol "C", although the
    // event itself carries the Cyrillic key 0x421.
    backend.setNativeKey(10, "AE01");
    backend.setNativeKey(54, "AB03");
    backend.setNativeKey(29, "AD06");
    backend.setNativeKey(87, "KP1");
    struct Case {
        const char* layout;
        quint32 scanCode;
        int qtKey;
        const char* text;
        std::optional<HotkeySpec> recorded; // none: not recorded
    };
    const Case cases[] = {
        {"fr: the &/1 key", 10, Qt::Key_Ampersand, "&", HotkeySpec{18, ctrlAlt, "1"}},
        {"ru: the С key", 54, 0x421, "\u0441", HotkeySpec{8, ctrlAlt, "C"}},
        {"de: the Z key", 29, Qt::Key_Z, "z", HotkeySpec{16, ctrlAlt, "Y"}},
        {"us: the keypad 1", 87, Qt::Key_1, "1", std::nullopt},
    };
    for (const Case& c : cases) {
        QList<HotkeyChangeResult> results;
        // The lambda writes to a list that lives for one pass of the loop, so the connection is
        // cut at the end of the pass, before the list goes away.
        const auto connection = QObject::connect(&manager.recorder(), &HotkeyRecorder::hotkeyChangeFinished,
                                                 [&](HotkeyAction, const HotkeyChangeResult& r) { results << r; });
        manager.recorder().toggleRecording(HotkeyAction::openSettings);
        // The event is built by hand because QTest's key functions take no scan code. sendEvent
        // delivers it synchronously, so the field's text can be checked straight afterwards.
        QKeyEvent press(QEvent::KeyPress, c.qtKey, Qt::ControlModifier | Qt::AltModifier, c.scanCode, 0, 0, QString::fromUtf8(c.text));
        field.clear();
        QCoreApplication::sendEvent(window(), &press);
        if (c.recorded) {
            EXPECT_TRUE(field.text().isEmpty()) << c.layout;
            ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; })) << c.layout;
            EXPECT_EQ(results[0], HotkeyChangeResult::saved(*c.recorded)) << c.layout;
        } else {
            // It reaches the window; the recording goes on.
            EXPECT_EQ(field.text(), QString::fromUtf8(c.text)) << c.layout;
            EXPECT_EQ(manager.recorder().recordingAction(), HotkeyAction::openSettings) << c.layout;
            // The keypad key did not end the recording, so it is ended here and does not outlast
            // its case.
            manager.recorder().cancelRecording();
        }
        QObject::disconnect(connection);
    }
}
