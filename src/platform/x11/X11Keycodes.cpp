/*
 * Looks a keysym up in xcb's table, keeps the first match and frees the list; a missing table also
 * gives 0.
 */
#include "X11Keycodes.h"

#include <cstdlib>
#include <xcb/xcb_keysyms.h>

namespace kestrum {

quint8 keycodeOfKeysym(xcb_key_symbols_t* symbols, quint32 keysym)
{
    if (!symbols)
        return 0;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!found)
        return 0;
    const quint8 keycode = found[0] == XCB_NO_SYMBOL ? 0 : found[0];
    std::free(found);
    return keycode;
}

} // namespace kestrum
