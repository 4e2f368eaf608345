#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace kestrum::bench {

// The atom of `name`, 0 when the server does not answer.
inline uint32_t internAtom(xcb_connection_t* c, const char* name)
{
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// A connection of its own to `display`, and the root window of the screen it
// names. On a failed connection the root stays as it was: check
// xcb_connection_has_error().
inline xcb_connection_t* connectToScreen(const QByteArray& display, uint32_t& root)
{
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display.constData(), &screenNumber);
    if (xcb_connection_has_error(c))
        return c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
    return c;
}

} // namespace kestrum::bench
