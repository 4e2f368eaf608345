/*
 * Ties raw xcb code to the display Qt runs on, either by borrowing Qt's connection or by opening a
 * separate one, and finds the root window of the default screen.
 */
#include "X11Connection.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <cstdlib>

namespace kestrum {

std::optional<X11Connection> X11Connection::fromApplication()
{
    auto* app = qGuiApp;
    if (!app)
        return std::nullopt;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    X11Connection c;
    c.connection = x11->connection();
    c.root = defaultRoot(c.connection);
    if (c.root == XCB_WINDOW_NONE)
        return std::nullopt;
    return c;
}

// The screen number comes from $DISPLAY: with ":0.1" the loop stops at i = 1 and returns the
// second screen's root. A number past the server's last screen gives XCB_WINDOW_NONE.
xcb_window_t X11Connection::defaultRoot(xcb_connection_t* connection)
{
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber)
            return it.data->root;
    }
    return XCB_WINDOW_NONE;
}

xcb_connection_t* X11Connection::connectPrivately()
{
    QByteArray display;
    if (auto* app = qGuiApp) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->display())
            display = DisplayString(x11->display());
    }
    // The caller owns the result and must pass it to xcb_disconnect, even after a failed connect.
    return xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
}

} // namespace kestrum
