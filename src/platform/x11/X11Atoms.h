#pragma once

#include <QByteArray>
#include <QHash>
#include <xcb/xcb.h>

namespace kestrum {

// Interns atoms by name once per connection and remembers them.
class X11Atoms {
public:
    explicit X11Atoms(xcb_connection_t* connection);

    // XCB_ATOM_NONE when the server could not answer.
    xcb_atom_t atom(const QByteArray& name);
    // The name of an atom; empty when unknown.
    QByteArray name(xcb_atom_t atom);

private:
    xcb_connection_t* m_connection;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_names;
};

} // namespace kestrum
