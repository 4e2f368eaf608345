/*
 * Tells which X client and which local process a window belongs to, through the X-Resource
 * extension. The constructor checks once that the extension is there in a recent enough version,
 * and the lookups by client and process give an empty answer or 0 without it. Comparing two
 * windows then falls back to their places in the window tree.
 */
#include "X11ClientIdentity.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowProperties.h"

#include <memory>
#include <xcb/res.h>

namespace kestrum {

namespace {

// Climbs from `inner` through its parents; a window counts as inside itself.
bool isInside(xcb_connection_t* c, xcb_window_t inner, xcb_window_t outer)
{
    xcb_window_t w = inner;
    // A window tree is shallow; the bound only guards against a server that
    // keeps answering.
    for (int depth = 0; depth < 64; ++depth) {
        if (w == outer)
            return true;
        const std::optional<xcb_window_t> up = X11WindowProperties::parent(c, w);
        if (!up)
            return false;
        w = *up;
    }
    return false;
}

} // namespace

X11ClientIdentity::X11ClientIdentity(xcb_connection_t* connection)
    : m_connection(connection)
{
    // This reply belongs to the connection's cache and must not be freed, unlike the ones below.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_res_id);
    if (!ext || !ext->present)
        return;
    auto cookie = xcb_res_query_version(connection, 1, 2);
    std::unique_ptr<xcb_res_query_version_reply_t, XcbFree> reply(
        xcb_res_query_version_reply(connection, cookie, nullptr));
    // Client ids can be queried from version 1.2 on: 1.1 is refused, 1.2 and 2.0 pass.
    m_available = reply && (reply->server_major > 1 || (reply->server_major == 1 && reply->server_minor >= 2));
}

std::optional<quint32> X11ClientIdentity::clientOf(xcb_window_t window) const
{
    if (!m_available || window == XCB_WINDOW_NONE)
        return std::nullopt;
    auto cookie = xcb_res_query_clients(m_connection);
    std::unique_ptr<xcb_res_query_clients_reply_t, XcbFree> reply(
        xcb_res_query_clients_reply(m_connection, cookie, nullptr));
    if (!reply)
        return std::nullopt;
    xcb_res_client_iterator_t it = xcb_res_query_clients_clients_iterator(reply.get());
    for (; it.rem > 0; xcb_res_client_next(&it)) {
        const quint32 mask = it.data->resource_mask;
        // A client's ids share its base and differ only in the mask bits. With base 0x3a00000 and
        // mask 0x1fffff, window 0x3a00007 gives 0x3a00000 and matches.
        if ((window & ~mask) == it.data->resource_base)
            return it.data->resource_base;
    }
    return std::nullopt;
}

qint64 X11ClientIdentity::processOf(xcb_window_t window) const
{
    if (!m_available || window == XCB_WINDOW_NONE)
        return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto cookie = xcb_res_query_client_ids(m_connection, 1, &spec);
    std::unique_ptr<xcb_res_query_client_ids_reply_t, XcbFree> reply(
        xcb_res_query_client_ids_reply(m_connection, cookie, nullptr));
    if (!reply)
        return 0;
    xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(reply.get());
    for (; it.rem > 0; xcb_res_client_id_value_next(&it)) {
        // The length is in bytes; a shorter value could not hold the 32-bit process id.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4) {
            const quint32 pid = *xcb_res_client_id_value_value(it.data);
            return qint64(pid);
        }
    }
    return 0;
}

bool X11ClientIdentity::sameClient(xcb_window_t a, xcb_window_t b) const
{
    if (a == XCB_WINDOW_NONE || b == XCB_WINDOW_NONE)
        return false;
    if (a == b)
        return true;
    if (m_available) {
        const std::optional<quint32> ca = clientOf(a);
        // Two windows whose clients are both unknown must not compare equal, so the first has to
        // be found.
        return ca && ca == clientOf(b);
    }
    // Only nesting can be seen here, so two separate top-level windows of one client count as
    // different.
    return isInside(m_connection, a, b) || isInside(m_connection, b, a);
}

} // namespace kestrum
