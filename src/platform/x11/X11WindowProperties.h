#pragma once

#include <QByteArray>
#include <QList>
#include <optional>
#include <xcb/xcb.h>

namespace kestrum {

// Reads properties of other clients' windows. Everything read is outside
// input: sizes are capped and types checked.
class X11WindowProperties {
public:
    // Property values longer than this are not read at all.
    static constexpr quint32 maxBytes = 64 * 1024;

    // The raw bytes of an 8-bit property of `type` (XCB_ATOM_ANY for any).
    static std::optional<QByteArray> bytes(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                           xcb_atom_t type);
    // The 32-bit values of a property of `type`.
    static std::optional<QList<quint32>> values32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                                  xcb_atom_t type);
    // The first 32-bit value.
    static std::optional<quint32> value32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type);

    // WM_CLASS as (instance, class); empty parts when absent.
    struct WindowClass {
        QByteArray instance;
        QByteArray windowClass;
    };
    static WindowClass windowClass(xcb_connection_t* c, xcb_window_t window);

    // The window's parent, or none at the root (or when the window is gone).
    static std::optional<xcb_window_t> parent(xcb_connection_t* c, xcb_window_t window);
};

} // namespace kestrum
