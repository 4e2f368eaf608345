#pragma once

#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace kestrum {

// Frees what xcb hands out (replies, errors), as std::unique_ptr's deleter.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};

// Qt's own X connection and the root window of the default screen. Requests
// made here share Qt's connection, so grabs and selections belong to the
// application's X client.
struct X11Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;

    // Nothing when the application does not run on the xcb platform.
    static std::optional<X11Connection> fromApplication();
    // The root of the default screen of any connection.
    static xcb_window_t defaultRoot(xcb_connection_t* connection);
    // A new private connection to the display Qt uses (which may come from
    // -display rather than $DISPLAY); check it with xcb_connection_has_error.
    static xcb_connection_t* connectPrivately();
};

} // namespace kestrum
