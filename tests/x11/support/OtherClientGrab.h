/*
 * Grabs one key combination on the root window over a connection of its own and holds it until the
 * object is destroyed, when closing the connection releases it.
 */
#pragma once

#include "x11/support/X11TestKeyboard.h"

#include <xcb/xcb.h>
#include <cstdlib>

namespace kestrum::test {

// Another client's grab of a key with exactly these modifiers.
class OtherClientGrab {
public:
    OtherClientGrab(X11TestKeyboard& keyboard, quint32 keysym, quint16 modifiers)
        : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_keycode = keyboard.keycode(keysym);
        auto cookie = xcb_grab_key_checked(m_c, 1, m_root, modifiers, m_keycode, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC);
        // Waits for the server's verdict: a combination another client already holds gives an
        // error, and ok() is then false.
        xcb_generic_error_t* error = xcb_request_check(m_c, cookie);
        m_ok = error == nullptr;
        std::free(error);
    }
    ~OtherClientGrab() { xcb_disconnect(m_c); }
    bool ok() const { return m_ok; }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    quint8 m_keycode;
    bool m_ok = false;
};

} // namespace kestrum::test
