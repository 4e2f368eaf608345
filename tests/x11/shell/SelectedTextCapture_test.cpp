/*
 * Checks how the selected text of the application in front is captured, using the real X11
 * provider, selection reader and synthetic copy. A capture first looks at who is in front, then
 * takes PRIMARY if that application owns it, and otherwise sends Ctrl+C and waits for a new
 * clipboard. The fake client records the key presses it gets, which shows which of the two ways
 * was used. Results arrive through callbacks into the fixture's optionals, and these have to be
 * cleared between two captures in one test.
 */
#include "core/shell/SelectedTextCapture.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"
#include "platform/x11/X11FrontmostApplicationProvider.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticCopy.h"
#include "x11/support/ExampleEditor.h"
#include "x11/support/FakeX11Client.h"
#include "x11/support/X11TestKeyboard.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::FakeX11Client;
using kestrum::test::X11TestKeyboard;

namespace {

// Another program's selection: xclip owns PRIMARY until it is killed.
class XclipPrimary {
public:
    XclipPrimary(X11TestKeyboard& display, const QByteArray& text)
    {
        // With -quiet xclip stays in the foreground, so the process started here is the one that
        // owns the selection, and killing it gives the selection up.
        m_process.start("/usr/bin/xclip", {"-quiet", "-selection", "primary", "-i"});
        m_process.write(text);
        // xclip reads its input to the end before it offers the text, so the channel must be
        // closed for it to take PRIMARY.
        m_process.closeWriteChannel();
        xcb_connection_t* c = display.connection();
        m_owned = QTest::qWaitFor([&] {
            auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr);
            bool found = false;
            if (reply && reply->owner) {
                // xclip's window carries no class; a fake client's does.
                auto* prop = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, reply->owner, XCB_ATOM_WM_CLASS, XCB_ATOM_ANY, 0, 16), nullptr);
                // A non-empty class means that the previous owner, a fake client, still has
                // PRIMARY, so the wait goes on. Without this check any owner would do and the wait
                // could end before xclip has taken over.
                found = prop && xcb_get_property_value_length(prop) == 0;
                std::free(prop);
            }
            // xcb replies are allocated with malloc and belong to the caller. A null reply is fine
            // here, as free ignores it.
            std::free(reply);
            return found;
        });
    }
    ~XclipPrimary()
    {
        m_process.kill();
        // Waits until the process is really gone, so that it no longer owns PRIMARY when the next
        // test starts.
        m_process.waitForFinished();
    }
    bool owned() const { return m_owned; }

private:
    QProcess m_process;
    bool m_owned = false;
};

// The real X11 pieces end to end. The application in front is a test client
// of this process, so the workspace monitor stands in for another process.
class SelectedTextCaptureX11Test : public ::testing::Test {
protected:
    X11TestKeyboard keyboard;
    FakeX11Client app;
    X11FrontmostApplicationProvider provider;
    WorkspaceMonitor workspace{provider, /*ownProcessIdentifier=*/1};
    X11SelectionReader reader;
    X11SyntheticCopy copy;
    // Built from the three members above, so it has to stay below them.
    SelectedTextCapture capture{workspace, reader, copy};

    // A success sets `text` and `source`, a failure sets `failure`; run() ends as soon as either
    // has come.
    std::optional<QString> text;
    std::optional<SourceApplicationSnapshot> source;
    std::optional<SelectedTextFailure> failure;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::bringExampleEditorToFront(app));
    }
    void TearDown() override { keyboard.focusPointerRoot(); }

    // Gives false if neither callback came within four seconds. Old results are not cleared here:
    // a value left from an earlier capture would end the wait at once, so a test that captures
    // twice resets it first.
    bool run(SelectedTextCapture& c)
    {
        c.captureSelectedText(
            [this](const QString& t, const SourceApplicationSnapshot& s) {
                text = t;
                source = s;
            },
            [this](SelectedTextFailure f) { failure = f; });
        return QTest::qWaitFor([&] { return text || failure; }, 4000);
    }
    bool run() { return run(capture); }
};

} // namespace

TEST_F(SelectedTextCaptureX11Test, TheSelectionOfTheApplicationInFrontIsTakenFromPrimary)
{
    app.ownPrimary("  selected in the editor \n");
    ASSERT_TRUE(run());
    // The spaces and the line break around the selection are gone from the result.
    EXPECT_EQ(text, "selected in the editor");
    EXPECT_EQ(source->name, "Example Text Editor");
    EXPECT_EQ(source->bundleIdentifier, QStringLiteral("org.example.TextEditor"));
    EXPECT_EQ(source->windowId, app.window());
    EXPECT_TRUE(app.keyPresses().isEmpty()) << "no copy keystroke was needed";
}

TEST_F(SelectedTextCaptureX11Test, WithoutItsPrimaryTheApplicationIsMadeToCopy)
{
    XclipPrimary other(keyboard, "selected in another program");
    ASSERT_TRUE(other.owned());
    app.setCopyResponse("copied by the editor");
    ASSERT_TRUE(run());
    EXPECT_EQ(text, "copied by the editor");
    ASSERT_FALSE(app.keyPresses().isEmpty());
    // The state must equal Control exactly, so a Shift or a lock sent along with the key would
    // fail here.
    EXPECT_EQ(app.keyPresses().last().state, XCB_MOD_MASK_CONTROL);
}

TEST_F(SelectedTextCaptureX11Test, AnOldClipboardIsNeverTakenForANewCopy)
{
    app.ownClipboard("old clipboard text");
    // The application has nothing selected: Ctrl+C changes nothing.
    ASSERT_TRUE(run());
    EXPECT_EQ(failure, SelectedTextFailure::noSelection);
    EXPECT_FALSE(text.has_value());
    // The keystroke was sent and the clipboard still held text, so the failure comes from noticing
    // that nothing new was copied.
    EXPECT_FALSE(app.keyPresses().isEmpty());
}

TEST_F(SelectedTextCaptureX11Test, APasswordManagersSecretIsNeverCaptured)
{
    app.setCopyResponse("hunter2", /*secret=*/true);
    ASSERT_TRUE(run());
    EXPECT_EQ(failure, SelectedTextFailure::noSelection);
    EXPECT_FALSE(text.has_value());

    // Nor from PRIMARY.
    failure.reset();
    app.ownPrimary("hunter2", /*secret=*/true);
    // Both ways are marked secret, so that turning down PRIMARY can't be made up for by a copy
    // that brings the same text.
    app.setCopyResponse("hunter2", /*secret=*/true);
    ASSERT_TRUE(run());
    EXPECT_EQ(failure, SelectedTextFailure::noSelection);
    EXPECT_FALSE(text.has_value());
}

TEST_F(SelectedTextCaptureX11Test, ATerminalGivesItsPrimaryAndNeverGetsCtrlC)
{
    // The window class is what makes this client a terminal. There Ctrl+C interrupts the running
    // program, so with no PRIMARY the capture has to fail without sending a key.
    app.setWindowClass("xterm", "XTerm");
    app.setCopyResponse("should never be copied");
    ASSERT_TRUE(run());
    EXPECT_EQ(failure, SelectedTextFailure::noSelection);
    EXPECT_TRUE(app.keyPresses().isEmpty());

    failure.reset();
    app.ownPrimary("ls -la\n");
    ASSERT_TRUE(run());
    EXPECT_EQ(text, "ls -la");
    EXPECT_EQ(source->name, "XTerm");
    EXPECT_TRUE(app.keyPresses().isEmpty());
}

TEST_F(SelectedTextCaptureX11Test, ThisApplicationInFrontIsNeverCapturedFrom)
{
    WorkspaceMonitor realWorkspace(provider); // this process, as in the application
    SelectedTextCapture own(realWorkspace, reader, copy);
    app.ownPrimary("text in one of our own windows");
    ASSERT_TRUE(run(own));
    // The text is there in PRIMARY, yet the capture stops at the question of whose window is in
    // front, before any key is sent.
    EXPECT_EQ(failure, SelectedTextFailure::sourceUnavailable);
    EXPECT_TRUE(app.keyPresses().isEmpty());
}

TEST_F(SelectedTextCaptureX11Test, AQtLineEditCopiesItsSelectionOnTheSyntheticKeystroke)
{
    QLineEdit field;
    field.setText("words in a line edit");
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
    // Selected before xclip starts, because a selection made later could take PRIMARY back and the
    // text would then be found without a keystroke.
    field.selectAll();
    // PRIMARY now belongs to another program: only the keystroke can get the text.
    XclipPrimary other(keyboard, "selected in another program");
    ASSERT_TRUE(other.owned());

    // The field belongs to this process, so a fake provider presents its window as the one in
    // front, under a name that can be recognised in the result. The reader and the synthetic copy
    // remain the real ones.
    FakeFrontmostApplicationProvider front;
    FrontmostApplication lineEditApp;
    lineEditApp.window = {field.window()->winId(), 0, false};
    lineEditApp.name = "Line Edit Program";
    front.setFrontmost(lineEditApp);
    WorkspaceMonitor standIn(front, /*ownProcessIdentifier=*/1);
    SelectedTextCapture lineEditCapture(standIn, reader, copy);

    ASSERT_TRUE(run(lineEditCapture));
    EXPECT_EQ(text, "words in a line edit");
    EXPECT_EQ(source->name, "Line Edit Program");
}
