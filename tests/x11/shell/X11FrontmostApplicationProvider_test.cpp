/*
 * Checks how the application in front is found on the X server: from the root window's active
 * window property, or else from the input focus, and then named by window class and desktop entry.
 * The tests arrange server state with a client living in the test process or with a real program,
 * then ask a provider directly or through a monitor that also refuses this application. The active
 * window property sits on the shared root window and could leak from one test into the next, so
 * the fixture deletes it after each one.
 */
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/x11/X11FrontmostApplicationProvider.h"
#include "x11/support/FakeX11Client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QObject>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace kestrum;
using kestrum::test::FakeX11Client;

namespace {

// Deletes the property from the first screen's root. The sync gives the server time to process the
// deletion before a provider on another connection reads the property.
void clearActiveWindow(FakeX11Client& client)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(client.connection())).data->root;
    xcb_delete_property(client.connection(), root, client.atom("_NET_ACTIVE_WINDOW"));
    client.sync();
}

// The top-level window of another process with this WM_CLASS instance.
xcb_window_t findTopLevel(xcb_connection_t* c, const QByteArray& instance)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Lists direct children of the root only, so a window that a window manager has put inside a
    // frame would not be found.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        // The length counts 32-bit units, so 64 reads at most 256 bytes of the class.
        auto cookie = xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
        xcb_get_property_reply_t* prop = xcb_get_property_reply(c, cookie, nullptr);
        // A window can vanish between the tree query and this request; the reply is then null and
        // the window is skipped.
        if (prop && xcb_get_property_value_length(prop) > 0) {
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(prop)),
                                   xcb_get_property_value_length(prop));
            // The property holds two NUL-terminated strings, instance then class: "xlogo\0XLogo\0"
            // splits into "xlogo", "XLogo" and an empty piece, and the first is compared.
            if (value.split('\0').value(0) == instance)
                found = children[i];
        }
        std::free(prop);
    }
    std::free(tree);
    return found;
}

class X11FrontmostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        ASSERT_TRUE(QDir().mkpath(apps));
        QFile entry(apps + "/org.example.TextEditor.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // StartupWMClass ties windows of class example-editor to this entry; the expected
        // identifier org.example.TextEditor is the file name without its suffix. The file is
        // flushed and closed when the QFile goes out of scope, before the test body builds a
        // provider.
        entry.write("[Desktop Entry]\nType=Application\nName=Example Text Editor\nStartupWMClass=example-editor\n");
    }
    void TearDown() override { clearActiveWindow(client); }

    FakeX11Client client;
};

} // namespace

TEST_F(X11FrontmostTest, ActiveWindowGivesClassNameAndTheServersPid)
{
    client.setWindowClass("example-editor", "Example-editor");
    // A false claim on purpose: the expected process id below is this process's own, so the
    // claimed 12345 must lose to what the server reports.
    client.setClaimedPid(12345);
    client.makeActive();

    X11FrontmostApplicationProvider provider;
    const auto front = provider.frontmostApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->window.windowId, client.window());
    EXPECT_EQ(front->name, "Example Text Editor");
    EXPECT_EQ(front->bundleIdentifier, "org.example.TextEditor");
    // The client runs in this process; the server knows better than its claim.
    EXPECT_EQ(front->window.processIdentifier, QCoreApplication::applicationPid());
    EXPECT_TRUE(front->window.processIdentifierVerified);
}

TEST_F(X11FrontmostTest, OurOwnProcessIsRefusedEvenUnderAnotherName)
{
    client.setWindowClass("example-editor", "Example-editor");
    client.setClaimedPid(12345);
    client.makeActive();
    X11FrontmostApplicationProvider provider;
    // Uses the default own process id. Class and claimed pid both point to a foreign application,
    // so only the process id from the server can cause the refusal.
    WorkspaceMonitor monitor(provider);
    EXPECT_FALSE(monitor.captureSourceApplication().has_value());
}

TEST_F(X11FrontmostTest, AWindowNamedLikeThisApplicationIsRefused)
{
    client.setWindowClass("kestrum", "KESTRUM");
    client.makeActive();
    X11FrontmostApplicationProvider provider;
    // Standing in for another process, so only the name can refuse.
    WorkspaceMonitor standIn(provider, /*ownProcessIdentifier=*/1);
    EXPECT_FALSE(standIn.captureSourceApplication().has_value());
    // Changing just the class of the same window turns the refusal into an answer, which shows
    // that the name was the reason and that the class is read afresh on each call.
    client.setWindowClass("example-editor", "Example-editor");
    EXPECT_EQ(standIn.captureSourceApplication()->name, "Example Text Editor");
}

TEST_F(X11FrontmostTest, AnotherProcessWithoutDesktopEntryIsNamedByItsClass)
{
    QProcess xlogo;
    xlogo.start("/usr/bin/xlogo", {"-geometry", "80x80+300+300"});
    ASSERT_TRUE(xlogo.waitForStarted());
    xcb_window_t window = XCB_WINDOW_NONE;
    // The window appears some time after the process has started, so the tree is searched
    // repeatedly; the assignment keeps the id for the steps below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = findTopLevel(client.connection(), "xlogo")) != 0; }));
    // The test marks the window active itself, as a window manager would.
    xcb_change_property(client.connection(), XCB_PROP_MODE_REPLACE,
                        xcb_setup_roots_iterator(xcb_get_setup(client.connection())).data->root,
                        client.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
    client.sync();

    X11FrontmostApplicationProvider provider;
    WorkspaceMonitor monitor(provider);
    const auto snapshot = monitor.captureSourceApplication();
    // QProcess reports a process id of 0 once the process has ended, so it is read before the
    // kill. The snapshot is likewise taken while the program still runs.
    const qint64 pid = xlogo.processId();
    xlogo.kill();
    xlogo.waitForFinished();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->name, "XLogo");
    EXPECT_EQ(snapshot->bundleIdentifier, QStringLiteral("XLogo"));
    EXPECT_EQ(snapshot->processIdentifier, pid);
    EXPECT_TRUE(snapshot->processIdentifierVerified);
    EXPECT_EQ(snapshot->windowId, window);
}

TEST_F(X11FrontmostTest, WithoutActiveWindowTheFocusTellsAndChildWindowsLeadToTheirClient)
{
    client.setWindowClass("example-editor", "Example-editor");
    clearActiveWindow(client);
    const xcb_window_t child = client.createChild();
    // The focus sits on the child, yet the top-level window is expected below, so the provider has
    // to climb from the focused window to its client.
    client.focus(child);

    X11FrontmostApplicationProvider provider;
    const auto front = provider.frontmostApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->window.windowId, client.window());
    EXPECT_EQ(front->name, "Example Text Editor");
}

TEST_F(X11FrontmostTest, NoActiveWindowAndNoFocusMeansNoApplication)
{
    clearActiveWindow(client);
    // Pointer root is a special focus value, not a window of a client, so there is nothing to
    // climb from.
    xcb_set_input_focus(client.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    client.sync();
    X11FrontmostApplicationProvider provider;
    EXPECT_FALSE(provider.frontmostApplication().has_value());
}

TEST_F(X11FrontmostTest, FocusOnTheWindowManagersOwnWindowMeansNoApplication)
{
    // A window manager with nothing to focus parks the focus on its check window.
    xcb_connection_t* c = client.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    client.setWindowClass("openbox", "Openbox");
    clearActiveWindow(client);
    const xcb_window_t manager = client.window();
    // Marks the client's own window as the check window, so the focus set next lands on the very
    // window the root names.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, client.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32,
                        1, &manager);
    client.focus();
    X11FrontmostApplicationProvider provider;
    const bool parked = !provider.frontmostApplication().has_value();
    // The mark is on the shared root, so it is removed before the result is checked; the second
    // provider below also needs it gone.
    xcb_delete_property(c, root, client.atom("_NET_SUPPORTING_WM_CHECK"));
    client.sync();
    EXPECT_TRUE(parked);

    // Without that mark the same focus names the window's application.
    X11FrontmostApplicationProvider again;
    EXPECT_TRUE(again.frontmostApplication().has_value());
}

TEST_F(X11FrontmostTest, AProviderWithItsOwnConnectionAnswersFromAWorkerAsQtsConnectionDoes)
{
    client.setWindowClass("example-editor", "Example-editor");
    client.setClaimedPid(12345);
    const xcb_window_t child = client.createChild();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // Empty: no application.
        QString expected;
    };
    // The cases run in order on one client, and each undoes what the one before left: the second
    // clears the active window set by the first, and the third also drops the focus.
    const Case cases[] = {
        {"active window", [&] { client.makeActive(); }, QStringLiteral("Example Text Editor")},
        {"focus on a child, no active window",
         [&] {
             clearActiveWindow(client);
             client.focus(child);
         },
         QStringLiteral("Example Text Editor")},
        {"nothing focused",
         [&] {
             clearActiveWindow(client);
             xcb_set_input_focus(client.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                                 XCB_CURRENT_TIME);
             client.sync();
         },
         QString()},
    };
    X11FrontmostApplicationProvider qts;
    X11FrontmostApplicationProvider own(X11FrontmostApplicationProvider::Connection::own);
    // Standing in for another process, so that the test's own window counts.
    WorkspaceMonitor monitor(qts, /*ownProcessIdentifier=*/1, &own);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The outer optional tells whether the callback has run, the inner one whether an
        // application was found. "Nothing focused" thus ends as a set outer value holding an empty
        // inner one, which a single optional could not tell from still waiting.
        std::optional<std::optional<SourceApplicationSnapshot>> later;
        QObject context;
        monitor.captureSourceApplicationLater(&context, [&later](const auto& snapshot) { later = snapshot; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return later.has_value(); }, 10000));
        const std::optional<SourceApplicationSnapshot> direct = monitor.captureSourceApplication();
        ASSERT_EQ(later->has_value(), !c.expected.isEmpty());
        ASSERT_EQ(direct.has_value(), !c.expected.isEmpty());
        // With no application expected, both snapshots are empty and must not be dereferenced
        // below.
        if (c.expected.isEmpty())
            continue;
        EXPECT_EQ((*later)->name, c.expected);
        EXPECT_EQ((*later)->name, direct->name);
        EXPECT_EQ((*later)->bundleIdentifier, direct->bundleIdentifier);
        EXPECT_EQ((*later)->windowId, client.window());
        EXPECT_EQ((*later)->processIdentifier, QCoreApplication::applicationPid());
        EXPECT_TRUE((*later)->processIdentifierVerified);
    }
}
