/*
 * Translates between atom names and numbers, asking the X server only on a cache miss. Each answer
 * fills both tables, so a lookup in one direction also serves the other.
 */
#include "X11Atoms.h"

#include <cstdlib>

namespace kestrum {

X11Atoms::X11Atoms(xcb_connection_t* connection)
    : m_connection(connection)
{
}

xcb_atom_t X11Atoms::atom(const QByteArray& name)
{
    if (auto it = m_atoms.constFind(name); it != m_atoms.cend())
        return *it;
    // The 0 lets the server create the atom if it does not exist yet.
    auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    // A failure is not remembered, so the next call asks again.
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    m_atoms.insert(name, value);
    m_names.insert(value, name);
    return value;
}

QByteArray X11Atoms::name(xcb_atom_t atom)
{
    if (atom == XCB_ATOM_NONE)
        return {};
    if (auto it = m_names.constFind(atom); it != m_names.cend())
        return *it;
    auto cookie = xcb_get_atom_name(m_connection, atom);
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_connection, cookie, nullptr);
    if (!reply)
        return {};
    // The name in the reply is not null-terminated, so its length must be passed.
    const QByteArray value(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    m_names.insert(atom, value);
    m_atoms.insert(value, atom);
    return value;
}

} // namespace kestrum
