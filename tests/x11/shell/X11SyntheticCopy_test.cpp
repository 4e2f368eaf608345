/*
 * Sends the synthesized copy keystroke to a fake client and checks the reported result against the
 * key presses that client received. The result callback and the key events arrive separately, so
 * tests that expect a keystroke wait for each in turn. Tests that expect none send a marker key
 * afterwards and look at what came before it, since silence alone proves nothing.
 */
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticCopy.h"
#include "x11/support/FakeX11Client.h"
#include "x11/support/QtConnection.h"
#include "x11/support/X11TestKeyboard.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::FakeX11Client;
using kestrum::test::X11TestKeyboard;

namespace {

class X11SyntheticCopyTest : public ::testing::Test {
protected:
    X11TestKeyboard keyboard;
    FakeX11Client app;
    X11SyntheticCopy copy;
    std::optional<SyntheticCopyResult> result;

    void SetUp() override
    {
        ASSERT_TRUE(copy.isAvailable());
        app.setWindowClass("example-editor", "Example-editor");
        app.setCopyResponse("the copied words");
        app.focus();
    }
    void TearDown() override
    {
        // Key state belongs to the server, not to the fixture: an Alt left down by a failed
        // assertion would still be held in the next test.
        keyboard.releaseAll();
        keyboard.focusPointerRoot();
    }

    // Process id 0, unverified: the target is identified by its window alone.
    ApplicationWindow target() const { return {app.window(), 0, false}; }
    // True means only that a callback came within qWaitFor's default five seconds, whatever the
    // result. The stored result is not cleared, so a second call in one test would return at once
    // with the old value.
    bool sendAndWait()
    {
        copy.sendCopy(target(), [this](SyntheticCopyResult r) { result = r; });
        return QTest::qWaitFor([&] { return result.has_value(); });
    }
    // Every key sent so far, on Qt's connection or ours, has reached `front`,
    // the client with the focus: a marker key sent after them has.
    bool allKeysArrivedAt(const FakeX11Client& front)
    {
        // Keys sent over Qt's connection must reach the server before the marker, which goes out
        // on another connection.
        if (!kestrum::test::syncQtConnection())
            return false;
        const quint8 marker = keyboard.keycode(XK_F12);
        keyboard.tap(XK_F12);
        return QTest::qWaitFor([&] {
            const QList<FakeX11Client::KeyPress> presses = front.keyPresses();
            // Events reach a client in order, so once the marker is the latest press, earlier ones
            // are already in the list. If `front` lacks the focus, the marker never arrives and
            // the wait returns false.
            return !presses.isEmpty() && presses.last().keycode == marker;
        });
    }
    // The presses of the C key the application saw, by their modifier state.
    QList<quint16> cPressStates() const
    {
        QList<quint16> states;
        for (const auto& press : app.keyPresses()) {
            // The state of a press holds the modifiers down just before it. Ctrl+C therefore gives
            // one entry with the control mask, and the press of Ctrl itself is left out.
            if (press.keycode == app.keycodeC())
                states << press.state;
        }
        return states;
    }
};

} // namespace

TEST_F(X11SyntheticCopyTest, TheFocusedApplicationGetsCtrlCAndCopies)
{
    X11SelectionReader reader;
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(result, SyntheticCopyResult::Sent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cPressStates().isEmpty(); }));
    EXPECT_EQ(cPressStates(), QList<quint16>{XCB_MOD_MASK_CONTROL});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.clipboard().text == "the copied words"; }));
}

TEST_F(X11SyntheticCopyTest, WaitsUntilTheHotKeysModifiersAreReleased)
{
    keyboard.press(XK_Alt_L);
    keyboard.press(XK_Shift_L);
    // Fires while sendAndWait runs the event loop, so the copy is requested with both modifiers
    // still down.
    QTimer::singleShot(200, [this] {
        keyboard.release(XK_Shift_L);
        keyboard.release(XK_Alt_L);
    });
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(result, SyntheticCopyResult::Sent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cPressStates().isEmpty(); }));
    // Not Ctrl+Alt+Shift+C: exactly Ctrl+C.
    EXPECT_EQ(cPressStates(), QList<quint16>{XCB_MOD_MASK_CONTROL});
}

TEST_F(X11SyntheticCopyTest, KeysHeldTooLongMeanNoKeystrokeAtAll)
{
    keyboard.press(XK_Alt_L);
    // The copy has to give up within the five seconds sendAndWait allows, as Alt is released only
    // afterwards.
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(result, SyntheticCopyResult::KeysHeld);
    keyboard.release(XK_Alt_L);
    // Kept: a poll still running after giving up would send within one
    // interval of the release, and there is nothing else to wait for.
    QTest::qWait(5 * X11SyntheticCopy::keyPollIntervalMs);
    ASSERT_TRUE(allKeysArrivedAt(app));
    EXPECT_TRUE(cPressStates().isEmpty());
}

TEST_F(X11SyntheticCopyTest, ATerminalWithoutCopyKeyNeverReceivesCtrlC)
{
    app.setWindowClass("xterm", "XTerm");
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(result, SyntheticCopyResult::NotSupported);
    ASSERT_TRUE(allKeysArrivedAt(app));
    EXPECT_EQ(app.keyPresses().size(), 1) << "nothing but the marker";
}

TEST_F(X11SyntheticCopyTest, ATerminalWithACopyKeyGetsCtrlShiftC)
{
    app.setWindowClass("gnome-terminal-server", "Gnome-terminal");
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(result, SyntheticCopyResult::Sent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cPressStates().isEmpty(); }));
    EXPECT_EQ(cPressStates(), QList<quint16>{XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT});
}

TEST_F(X11SyntheticCopyTest, NothingIsSentWhenTheFocusIsInAnotherClient)
{
    FakeX11Client other;
    other.focus();
    ASSERT_TRUE(sendAndWait());
    // The target is still the fixture's client, but the focus is on the other one, where a
    // keystroke would land.
    EXPECT_EQ(result, SyntheticCopyResult::FocusElsewhere);
    // The marker follows the focus, so it is awaited at the other client.
    ASSERT_TRUE(allKeysArrivedAt(other));
    EXPECT_TRUE(app.keyPresses().isEmpty());
    EXPECT_EQ(other.keyPresses().size(), 1) << "nothing but the marker";
}

TEST_F(X11SyntheticCopyTest, AFocusedChildWindowOfTheSameClientCounts)
{
    const xcb_window_t child = app.createChild();
    // The target names the top-level window while the focus is on its child, so comparing the two
    // ids alone would refuse the copy.
    app.focus(child);
    ASSERT_TRUE(sendAndWait());
    EXPECT_EQ(result, SyntheticCopyResult::Sent);
}

TEST_F(X11SyntheticCopyTest, NoCompletionAfterTheObjectIsGone)
{
    keyboard.press(XK_Alt_L);
    bool called = false;
    {
        // Alt is still down when this object is destroyed, so its request is pending at that
        // moment.
        X11SyntheticCopy shortLived;
        shortLived.sendCopy(target(), [&](SyntheticCopyResult) { called = true; });
    }
    // Kept: with the keys let go, a poll that outlived the object would
    // answer within one interval; nothing else can be waited for.
    keyboard.release(XK_Alt_L);
    QTest::qWait(5 * X11SyntheticCopy::keyPollIntervalMs);
    EXPECT_FALSE(called);
}
