/*
 * Opens a private X connection, asks XFixes to report new owners of one selection, and emits
 * trayHostAppeared() when such an owner turns up. The constructor takes its steps in a fixed order
 * and returns at the first one that fails, which leaves m_notifier null and isValid() false. Once
 * set up, the notifier on the connection's descriptor calls readEvents(), which empties the event
 * queue and emits at most once per call.
 */
#include "X11TrayHostMonitor.h"

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <cstdlib>
#include <xcb/xfixes.h>

namespace kestrum {

X11TrayHostMonitor::X11TrayHostMonitor(QObject* parent)
    : TrayHostMonitor(parent)
{
    m_c = X11Connection::connectPrivately();
    if (xcb_connection_has_error(m_c))
        return;
    // The tray of the screen Qt shows its windows on.
    const xcb_window_t root = X11Connection::defaultRoot(m_c);
    int screen = 0;
    // The screen number is the position of Qt's root among the server's roots: a match on the
    // second root gives 1 and the name `_NET_SYSTEM_TRAY_S1`.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == root)
            break;
        ++screen;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return;
    // XFixes expects a client to announce its version before other requests. Only the exchange
    // matters, so the reply is freed unread.
    std::free(xcb_xfixes_query_version_reply(m_c, xcb_xfixes_query_version(m_c, 5, 0), nullptr));
    // The server assigns each extension its event numbers, so this one is known only at run time.
    m_notifyEvent = quint8(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);

    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);

    const xcb_window_t window = xcb_generate_id(m_c);
    // XFixes needs a window to address its events to. This one is input-only and never mapped, so
    // nothing shows.
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    auto cookie = xcb_xfixes_select_selection_input_checked(m_c, window, selection,
                                                            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    if (xcb_generic_error_t* error = xcb_request_check(m_c, cookie)) {
        std::free(error);
        return;
    }
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11TrayHostMonitor::readEvents);
}

X11TrayHostMonitor::~X11TrayHostMonitor()
{
    // The notifier goes first, because disconnecting closes the descriptor it watches.
    delete m_notifier;
    xcb_disconnect(m_c);
}

void X11TrayHostMonitor::readEvents()
{
    bool appeared = false;
    // Reads until the queue is empty: xcb may take several events off the socket at once, and
    // those left in its queue would not wake the notifier again.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        if ((event->response_type & ~0x80) == m_notifyEvent) {
            const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            if (notify->owner != XCB_WINDOW_NONE)
                appeared = true;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_c)) {
        // A broken connection can leave its descriptor readable for good, which would call this
        // slot over and over.
        m_notifier->setEnabled(false);
        return;
    }
    if (appeared)
        emit trayHostAppeared();
}

} // namespace kestrum
