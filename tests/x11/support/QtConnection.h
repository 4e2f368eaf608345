#pragma once
// Qt sends its X requests on a connection of its own, buffered: a round trip
// on that connection makes sure the server has handled every one sent so far.

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace kestrum::test {

inline bool syncQtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return false;
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

} // namespace kestrum::test
