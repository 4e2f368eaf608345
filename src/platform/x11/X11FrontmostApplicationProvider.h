#pragma once

#include "platform/FrontmostApplicationProvider.h"
#include "platform/x11/X11Atoms.h"
#include "platform/x11/X11ClientIdentity.h"
#include "platform/x11/X11Connection.h"
#include "platform/xdg/DesktopEntryIndex.h"

#include <memory>

namespace kestrum {

// The frontmost application on X11: the window named by the root window's
// _NET_ACTIVE_WINDOW (else the window with the keyboard focus), its process
// (from the server's X-Resource, else the window's own _NET_WM_PID claim),
// and its name from the desktop entry matching its WM_CLASS (else the class,
// else the process's command name). The window title is never used.
class X11FrontmostApplicationProvider : public FrontmostApplicationProvider {
public:
    enum class Connection {
        // Qt's connection: main thread only.
        application,
        // A connection of its own, so it may be asked from a worker thread
        // (one call at a time) without waiting on Qt's requests or holding
        // the main thread while the server answers.
        own,
    };

    explicit X11FrontmostApplicationProvider(Connection connection = Connection::application);
    ~X11FrontmostApplicationProvider() override;
    X11FrontmostApplicationProvider(const X11FrontmostApplicationProvider&) = delete;
    X11FrontmostApplicationProvider& operator=(const X11FrontmostApplicationProvider&) = delete;

    std::optional<FrontmostApplication> frontmostApplication() override;

private:
    xcb_window_t activeWindow();
    xcb_window_t clientWindow(xcb_window_t window);
    QString commandName(qint64 pid) const;

    std::optional<X11Connection> m_x11;
    // Set when the connection is this object's own.
    xcb_connection_t* m_own = nullptr;
    std::unique_ptr<X11Atoms> m_atoms;
    std::unique_ptr<X11ClientIdentity> m_identity;
    DesktopEntryIndex m_desktopEntries;
};

} // namespace kestrum
