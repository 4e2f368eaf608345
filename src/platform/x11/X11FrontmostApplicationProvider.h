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
    X11FrontmostApplicationProvider();
    ~X11FrontmostApplicationProvider() override;

    std::optional<FrontmostApplication> frontmostApplication() override;

private:
    xcb_window_t activeWindow();
    xcb_window_t clientWindow(xcb_window_t window);
    QString commandName(qint64 pid) const;

    std::optional<X11Connection> m_x11;
    std::unique_ptr<X11Atoms> m_atoms;
    std::unique_ptr<X11ClientIdentity> m_identity;
    DesktopEntryIndex m_desktopEntries;
};

} // namespace kestrum
