// The tray icon in a real tray (trayer, under openbox): it docks into a tray
// that starts after it, stays docked through region captures, and its menu
// opens on a left click.
#include "core/shell/StatusMenuModel.h"
#include "platform/x11/X11TrayHostMonitor.h"
#include "support/CaptureResult.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "ui/shell/StatusTrayItem.h"
#include "x11/capture/OverlayPointer.h"
#include "x11/support/X11TestKeyboard.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// A program of the desktop, stopped when the test ends.
class DesktopProgram {
public:
    explicit DesktopProgram(const QString& program, const QStringList& arguments = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
    }
    ~DesktopProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(5000); }

private:
    QProcess m_process;
};

// The tray and the icon as another client sees them on the server.
class TrayView {
public:
    TrayView()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_selection = atom("_NET_SYSTEM_TRAY_S0");
        m_windowManager = atom("WM_S0");
    }
    ~TrayView() { xcb_disconnect(m_c); }

    bool trayRunning() { return owned(m_selection); }
    // A window manager holds WM_S0 once it manages the screen.
    bool windowManagerRunning() { return owned(m_windowManager); }

    // Embedded: shown, and held by a window of the tray instead of the root.
    bool isDocked(xcb_window_t icon)
    {
        auto* attributes = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, icon), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        auto* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, icon), nullptr);
        const bool embedded = tree && tree->parent != m_root && tree->parent != XCB_WINDOW_NONE;
        std::free(tree);
        return viewable && embedded;
    }

    QPoint centreOnScreen(xcb_window_t window)
    {
        auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        auto* at = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        QPoint centre;
        if (geometry && at)
            centre = QPoint(at->dst_x + geometry->width / 2, at->dst_y + geometry->height / 2);
        std::free(geometry);
        std::free(at);
        return centre;
    }

    void click(QPoint at)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(at.x()), qint16(at.y()), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }

    // Each step taken in by the receiver (`seen`) before the next.
    void drag(QPoint from, QPoint to, const std::function<bool(QPoint)>& seen)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(from.x()), qint16(from.y()), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        sync();
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen(from); }, 5000));
        const QPoint middle = (from + to) / 2;
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(middle.x()),
                            qint16(middle.y()), 0);
        sync();
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen(middle); }, 5000));
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(to.x()), qint16(to.y()), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(name.size()), name.constData()),
                                            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    bool owned(xcb_atom_t selection)
    {
        auto* reply = xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, selection), nullptr);
        const bool result = reply && reply->owner != XCB_WINDOW_NONE;
        std::free(reply);
        return result;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_windowManager = XCB_ATOM_NONE;
};

// The X window of Qt's tray icon, none before the icon is shown in a tray.
xcb_window_t trayIconWindow()
{
    // An icon window that Qt replaced (a hide and show, an earlier test) can
    // linger hidden until its deferred deletion: only a shown one counts.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QSystemTrayIconSys") && w->isVisible())
            return xcb_window_t(w->winId());
    }
    return XCB_WINDOW_NONE;
}

QList<StatusMenuEntry> menuEntries()
{
    StatusMenuEntry settings;
    settings.title = QStringLiteral("Settings");
    settings.command = StatusMenuCommand::showSettings;
    StatusMenuEntry separator;
    separator.separator = true;
    StatusMenuEntry quit;
    quit.title = QStringLiteral("Quit");
    quit.command = StatusMenuCommand::quit;
    return {settings, separator, quit};
}

class StatusTrayTest : public ::testing::Test {
protected:
    TrayView view;
    X11TestKeyboard keyboard;
    X11TrayHostMonitor hosts;

    void SetUp() override
    {
        ASSERT_TRUE(hosts.isValid());
        ASSERT_FALSE(view.trayRunning()) << "a tray is running before the test";
    }
    void TearDown() override
    {
        keyboard.releaseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool docked() { return trayIconWindow() != XCB_WINDOW_NONE && view.isDocked(trayIconWindow()); }

    void openMenuWithLeftClick(StatusTrayItem& item)
    {
        view.click(view.centreOnScreen(trayIconWindow()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return item.menu()->isVisible(); }));
        closeMenu(item);
    }

    // Right after docking the tray may still be laying the icon out, so a
    // click can land where the icon was a moment ago: the place is read
    // again for each try. Later clicks go through openMenuWithLeftClick.
    void openMenuWithFirstLeftClick(StatusTrayItem& item)
    {
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            view.click(view.centreOnScreen(trayIconWindow()));
            opened = QTest::qWaitFor([&] { return item.menu()->isVisible(); }, 3000);
        }
        ASSERT_TRUE(opened);
        closeMenu(item);
    }

    void closeMenu(StatusTrayItem& item)
    {
        item.menu()->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !item.menu()->isVisible(); }));
    }
};

} // namespace

TEST_F(StatusTrayTest, TheIconDocksIntoATrayThatStartsAfterIt)
{
    StatusTrayItem item(&hosts);
    item.setMenuModel(menuEntries());
    EXPECT_FALSE(item.show()) << "no tray yet";
    EXPECT_FALSE(docked());

    QSignalSpy late(&item, &StatusTrayItem::dockedLate);
    DesktopProgram tray(QStringLiteral("trayer"));
    ASSERT_TRUE(tray.started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.count() == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return docked(); }, 10000));
    EXPECT_TRUE(item.isVisible());
    openMenuWithFirstLeftClick(item);
    // A second click right after the first reaches Qt as a double click.
    openMenuWithLeftClick(item);
}

TEST_F(StatusTrayTest, TheIconStaysDockedThroughCapturesAndOurWindowsComeBack)
{
    // The tray first: a panel mapped while openbox is still starting up can
    // stay unmapped, while openbox takes over the windows already shown.
    DesktopProgram tray(QStringLiteral("trayer"));
    ASSERT_TRUE(tray.started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.trayRunning(); }, 10000));
    DesktopProgram windowManager(QStringLiteral("openbox"));
    ASSERT_TRUE(windowManager.started());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.windowManagerRunning(); }, 10000));

    StatusTrayItem item(&hosts);
    item.setMenuModel(menuEntries());
    ASSERT_TRUE(item.show());
    ASSERT_TRUE(QTest::qWaitFor([&] { return docked(); }, 10000));

    QWidget own;
    own.setWindowTitle(QStringLiteral("Library"));
    own.setGeometry(300, 300, 240, 160);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QWidget minimised;
    minimised.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return minimised.isMinimized(); }));

    ScreenCaptureService& service = ScreenCaptureService::shared();
    const auto openOverlay = [&](CaptureResult& r) {
        service.startCapture(r.completion());
        return QTest::qWaitFor(
            [&] { return service.overlayWindow() && service.overlayWindow()->holdsKeyboard(); }, 5000);
    };

    // Escape.
    CaptureResult cancelled;
    ASSERT_TRUE(openOverlay(cancelled));
    EXPECT_FALSE(own.isVisible()) << "our window is hidden for the freeze-frame";
    EXPECT_TRUE(view.isDocked(trayIconWindow())) << "but the tray icon is not";
    keyboard.tap(XK_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.calls == 1; }, 5000));
    EXPECT_FALSE(cancelled.image.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isVisible(); }));
    EXPECT_TRUE(minimised.isMinimized()) << "a minimised window stays minimised";
    EXPECT_TRUE(docked());
    openMenuWithLeftClick(item);

    // A region.
    CaptureResult captured;
    ASSERT_TRUE(openOverlay(captured));
    view.drag({100, 100}, {260, 220}, overlaySelectionReaches(service));
    ASSERT_TRUE(QTest::qWaitFor([&] { return captured.calls == 1; }, 5000));
    EXPECT_TRUE(captured.image.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isVisible(); }));
    EXPECT_TRUE(docked());
    openMenuWithLeftClick(item);
}
