#pragma once

#include <QtGlobal>
#include <optional>
#include <xcb/xcb.h>

namespace kestrum {

// Which X client made a window, and which process that client is, as the X
// server knows it (the X-Resource extension). Unlike _NET_WM_PID, which a
// client writes about itself, these answers cannot be forged by the client.
class X11ClientIdentity {
public:
    explicit X11ClientIdentity(xcb_connection_t* connection);

    // X-Resource 1.2 or later is there.
    bool available() const { return m_available; }

    // The resource base of the client that created `window`.
    std::optional<quint32> clientOf(xcb_window_t window) const;
    // The pid of the (local) client that created `window`; 0 when unknown.
    qint64 processOf(xcb_window_t window) const;

    // Whether two windows belong to the same client. Without X-Resource: the
    // same window, or one inside the other.
    bool sameClient(xcb_window_t a, xcb_window_t b) const;

private:
    xcb_connection_t* m_connection;
    bool m_available = false;
};

} // namespace kestrum
