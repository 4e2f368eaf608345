/*
 * Subscribes an unmapped window to XFixes owner notices for one selection and tallies them on
 * demand. The constructor sets m_valid only once the server has accepted the subscription; until
 * then changeCount returns the unchanged count. No thread or notifier reads the connection:
 * notices pile up in it until changeCount drains them.
 */
#include "X11SelectionWatcher.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <memory>
#include <xcb/xfixes.h>

namespace kestrum {

X11SelectionWatcher::X11SelectionWatcher(const QByteArray& selectionName)
    : m_c(X11Connection::connectPrivately())
{
    if (xcb_connection_has_error(m_c))
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return;
    // XFixes expects the client to negotiate a version before its other requests; the answer
    // itself is not needed.
    std::free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 5, 0), nullptr));
    // Extension event codes are assigned at run time, so the offset is added to the server's base.
    m_notifyEvent = quint8(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);

    auto cookie = xcb_intern_atom(m_c, 0, quint16(selectionName.size()), selectionName.constData());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(m_c, cookie, nullptr);
    if (!atom)
        return;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);

    const xcb_window_t root = X11Connection::defaultRoot(m_c);
    const xcb_window_t window = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Ownership also ends when the owner's window is destroyed or its client disconnects, so those
    // count as changes too.
    const quint32 mask = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
        | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    auto selected = xcb_xfixes_select_selection_input_checked(m_c, window, selection, mask);
    xcb_generic_error_t* error = xcb_request_check(m_c, selected);
    m_valid = error == nullptr;
    std::free(error);
}

X11SelectionWatcher::~X11SelectionWatcher()
{
    xcb_disconnect(m_c);
}

quint64 X11SelectionWatcher::changeCount()
{
    if (!m_valid)
        return m_count;
    // Every change the server made before answering is already queued here.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_c)) {
        if ((event->response_type & ~0x80) == m_notifyEvent)
            ++m_count;
        std::free(event);
    }
    return m_count;
}

} // namespace kestrum
