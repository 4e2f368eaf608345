/*
 * Works out the application in front in a chain of X queries: the active or focused window, then
 * the nearest ancestor that carries a window class, then that window's process and name. The
 * queries share one connection, picked at construction, and the atom and identity helpers are
 * built on the same one. If no usable connection was found, m_x11 stays empty and
 * frontmostApplication() returns nothing before it touches the helpers.
 */
#include "X11FrontmostApplicationProvider.h"

#include "platform/x11/X11WindowProperties.h"

#include <QFile>
#include <cstdlib>
#include <limits>

namespace kestrum {

X11FrontmostApplicationProvider::X11FrontmostApplicationProvider(Connection connection)
{
    if (connection == Connection::application) {
        m_x11 = X11Connection::fromApplication();
    } else if (X11Connection::fromApplication()) {
        // Kept even when the connect failed, because xcb wants a failed connection released with
        // xcb_disconnect too. m_x11 then stays empty, which is what marks the provider as
        // unusable.
        m_own = X11Connection::connectPrivately();
        if (xcb_connection_has_error(m_own) == 0) {
            const xcb_window_t root = X11Connection::defaultRoot(m_own);
            if (root != XCB_WINDOW_NONE)
                m_x11 = X11Connection{m_own, root};
        }
    }
    if (!m_x11)
        return;
    m_atoms = std::make_unique<X11Atoms>(m_x11->connection);
    m_identity = std::make_unique<X11ClientIdentity>(m_x11->connection);
}

X11FrontmostApplicationProvider::~X11FrontmostApplicationProvider()
{
    // The helpers hold the connection: they go before it is closed.
    m_identity.reset();
    m_atoms.reset();
    if (m_own)
        xcb_disconnect(m_own);
}

// Needs m_x11 to be set; frontmostApplication() checks that first.
xcb_window_t X11FrontmostApplicationProvider::activeWindow()
{
    xcb_connection_t* c = m_x11->connection;
    const std::optional<quint32> active = X11WindowProperties::value32(
        c, m_x11->root, m_atoms->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active && *active != XCB_WINDOW_NONE)
        return *active;

    // Without a window manager that names the active window, the focus tells.
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply)
        return XCB_WINDOW_NONE;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == m_x11->root)
        return XCB_WINDOW_NONE;
    // With nothing else focused, a window manager parks the focus on its own
    // check window: that is no application.
    const std::optional<quint32> manager = X11WindowProperties::value32(
        c, m_x11->root, m_atoms->atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (manager && *manager == focus)
        return XCB_WINDOW_NONE;
    return focus;
}

xcb_window_t X11FrontmostApplicationProvider::clientWindow(xcb_window_t window)
{
    // The focus may sit on a child of the application's top-level window.
    xcb_connection_t* c = m_x11->connection;
    // Climbs towards the root and stops at the first window with a class or instance name. The
    // bound of 64 steps keeps a changing window tree from holding the loop.
    xcb_window_t w = window;
    for (int depth = 0; depth < 64 && w != m_x11->root; ++depth) {
        const auto cls = X11WindowProperties::windowClass(c, w);
        if (!cls.instance.isEmpty() || !cls.windowClass.isEmpty())
            return w;
        const std::optional<xcb_window_t> up = X11WindowProperties::parent(c, w);
        if (!up)
            break;
        w = *up;
    }
    // No ancestor had a class, so the window asked about is still the best answer, not the last
    // one reached.
    return window;
}

QString X11FrontmostApplicationProvider::commandName(qint64 pid) const
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends the name with a newline, which trimmed() takes off.
    return QString::fromUtf8(file.read(64)).trimmed();
}

std::optional<FrontmostApplication> X11FrontmostApplicationProvider::frontmostApplication()
{
    if (!m_x11)
        return std::nullopt;
    const xcb_window_t active = activeWindow();
    if (active == XCB_WINDOW_NONE)
        return std::nullopt;
    xcb_connection_t* c = m_x11->connection;
    const xcb_window_t window = clientWindow(active);

    FrontmostApplication app;
    app.window.windowId = window;
    if (const qint64 pid = m_identity->processOf(window); pid > 0) {
        app.window.processIdentifier = pid;
        app.window.processIdentifierVerified = true;
    } else if (const auto claimed = X11WindowProperties::value32(c, window, m_atoms->atom("_NET_WM_PID"),
                                                                  XCB_ATOM_CARDINAL)) {
        // A claim that does not fit a positive signed 32-bit number is dropped: 3000000000 leaves
        // the process identifier unset. An accepted claim still does not set
        // processIdentifierVerified.
        if (*claimed > 0 && *claimed <= quint32(std::numeric_limits<qint32>::max()))
            app.window.processIdentifier = qint64(*claimed);
    }

    const auto cls = X11WindowProperties::windowClass(c, window);
    const QString instance = QString::fromUtf8(cls.instance).trimmed();
    const QString windowClass = QString::fromUtf8(cls.windowClass).trimmed();
    if (const std::optional<DesktopEntry> entry = m_desktopEntries.findForWindowClass(instance, windowClass)) {
        app.name = entry->name;
        app.bundleIdentifier = entry->id;
    } else {
        app.name = !windowClass.isEmpty() ? windowClass : instance;
        // Copied before the command name is tried, so an application known only by its command
        // name gets a name but an empty identifier.
        app.bundleIdentifier = app.name;
        // A command name is read only for a pid the server vouches for.
        if (app.name.isEmpty() && app.window.processIdentifierVerified)
            app.name = commandName(app.window.processIdentifier);
    }
    return app;
}

} // namespace kestrum
