#include "core/hotkeys/HotkeyManager.h"
#include "core/hotkeys/HotkeyRecordingMonitor.h"
#include "core/settings/UserDefaults.h"
#include "platform/fake/FakeGlobalHotkeyBackend.h"

#include <QApplication>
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
    UserDefaults defaults{dir.filePath("Kestrum.conf")};
    FakeGlobalHotkeyBackend backend;
    HotkeyManager manager{defaults, &backend};
    HotkeyRecordingMonitor monitor{manager};
    QLineEdit field;

    void SetUp() override
    {
        qApp->installEventFilter(&monitor);
        field.show();
        field.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    void TearDown() override { qApp->removeEventFilter(&monitor); }
    QWindow* window() { return field.windowHandle(); }
};

} // namespace

TEST_F(HotkeyRecordingMonitorTest, KeysPassUntouchedWhileNotRecording)
{
    QTest::keyClick(window(), 'a');
    QTest::keyClick(window(), 'b');
    EXPECT_EQ(field.text(), "ab");
}

TEST_F(HotkeyRecordingMonitorTest, ARecordedCombinationIsCommittedAndNeverReachesTheWindow)
{
    QList<HotkeyChangeResult> results;
    manager.setOnHotkeyChange([&](HotkeyAction, const HotkeyChangeResult& r) { results << r; });
    int shortcutFired = 0;
    QShortcut shortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_K), &field);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcutFired; });

    manager.toggleRecording(HotkeyAction::copyPrompt);
    QTest::keyPress(window(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(manager.recordingLiveModifiers(), bits::option);
    QTest::keyPress(window(), Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(manager.recordingLiveModifiers(), quint64(0xA0000));

    // A plain key is not recorded and types as usual.
    QTest::keyClick(window(), Qt::Key_X);
    EXPECT_EQ(field.text(), "x");

    QTest::keyClick(window(), Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], HotkeyChangeResult::saved({40, 0xA0000, "K"}));
    EXPECT_EQ(field.text(), "x");
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_FALSE(manager.recordingAction());
}

TEST_F(HotkeyRecordingMonitorTest, EscapeCancelsTheRecording)
{
    int callbacks = 0;
    manager.setOnHotkeyChange([&](HotkeyAction, const HotkeyChangeResult&) { ++callbacks; });
    manager.toggleRecording(HotkeyAction::hudDismiss);
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_FALSE(manager.recordingAction());
    QCoreApplication::sendPostedEvents(); // a commit would already be queued
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(manager.hudDismiss(), defaultSpec(HotkeyAction::hudDismiss));
}
