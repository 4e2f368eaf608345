/*
 * Reads window properties and parents with one blocking request each. bytes() and values32() get
 * their data through readProperty(), which passes on a reply only when it is complete and of the
 * expected shape; value32() and windowClass() build on those two. A window that has gone, a
 * missing property and a refused value all look the same to the caller: no value, or empty parts
 * from windowClass().
 */
#include "X11WindowProperties.h"

#include "platform/x11/X11Connection.h"

#include <cstring>
#include <memory>

namespace kestrum {

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, XcbFree>;

// Returns the reply only if the property exists, has the wanted format and fits the cap whole,
// else null. The format is checked because it decides how callers must interpret the memory.
PropertyReply readProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                           quint8 format)
{
    // long_length counts 32-bit units.
    const quint32 units = X11WindowProperties::maxBytes / 4;
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, units);
    PropertyReply reply(xcb_get_property_reply(c, cookie, nullptr));
    // The request asks for at most 16384 units, or 65536 bytes. Anything beyond that shows up in
    // bytes_after, so a long value is refused rather than cut short.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != format || reply->bytes_after > 0)
        return nullptr;
    // On a type mismatch the server answers with the real type and no data. This catches an empty
    // property of another type, which has no bytes_after to give it away.
    if (type != XCB_ATOM_ANY && reply->type != type)
        return nullptr;
    return reply;
}

} // namespace

std::optional<QByteArray> X11WindowProperties::bytes(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                                     xcb_atom_t type)
{
    PropertyReply reply = readProperty(c, window, property, type, 8);
    if (!reply)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    // Copies the data, since the reply is freed on return.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::optional<QList<quint32>> X11WindowProperties::values32(xcb_connection_t* c, xcb_window_t window,
                                                            xcb_atom_t property, xcb_atom_t type)
{
    PropertyReply reply = readProperty(c, window, property, type, 32);
    if (!reply)
        return std::nullopt;
    // The length is in bytes, so 12 gives 3 values. A property that exists but is empty yields an
    // empty list, not nullopt; value32() folds both into nullopt.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    QList<quint32> values(count);
    if (count > 0)
        std::memcpy(values.data(), xcb_get_property_value(reply.get()), size_t(count) * 4);
    return values;
}

std::optional<quint32> X11WindowProperties::value32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                                    xcb_atom_t type)
{
    const std::optional<QList<quint32>> values = values32(c, window, property, type);
    if (!values || values->isEmpty())
        return std::nullopt;
    return values->first();
}

X11WindowProperties::WindowClass X11WindowProperties::windowClass(xcb_connection_t* c, xcb_window_t window)
{
    WindowClass result;
    const std::optional<QByteArray> raw = bytes(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_ANY);
    if (!raw)
        return result;
    // "instance\0class\0"; a missing terminator still counts.
    const QList<QByteArray> parts = raw->split('\0');
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty third part that is not read.
    // "xterm" alone sets just the instance.
    if (!parts.isEmpty())
        result.instance = parts.value(0);
    if (parts.size() > 1)
        result.windowClass = parts.value(1);
    return result;
}

std::optional<xcb_window_t> X11WindowProperties::parent(xcb_connection_t* c, xcb_window_t window)
{
    auto cookie = xcb_query_tree(c, window);
    std::unique_ptr<xcb_query_tree_reply_t, XcbFree> reply(xcb_query_tree_reply(c, cookie, nullptr));
    // No reply means the window is gone. The two other tests end a walk up the tree at the root.
    if (!reply || reply->parent == XCB_WINDOW_NONE || window == reply->root)
        return std::nullopt;
    return reply->parent;
}

} // namespace kestrum
