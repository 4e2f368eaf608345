/*
 * Records when reports of drawing into one rectangle reach the harness. The constructor opens its
 * own X connection, asks for damage reports on the window and starts a thread on run(), which
 * stamps m_drawnNs for each report that touches the rectangle; takeDrawnNs() reads and clears that
 * stamp from another thread. A setup failure returns early with ok() false and no thread, so the
 * destructor tests each resource before releasing it.
 */
#include "DrawingWatch.h"

#include "MonotonicClock.h"
#include "XcbScreen.h"

#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/damage.h>

namespace kestrum::bench {

DrawingWatch::DrawingWatch(const QByteArray& display, uint32_t window, const QRect& area)
    : m_area(area)
{
    uint32_t root = 0;
    m_c = connectToScreen(display, root);
    if (xcb_connection_has_error(m_c) || !window)
        return;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_c, &xcb_damage_id);
    if (!extension || !extension->present)
        return;
    // The extension answers only a client that said which version it speaks.
    std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&std::free)> version(
        xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr), &std::free);
    if (!version)
        return;
    // The server assigns event numbers to extensions at run time, so the number to compare with is
    // built from the extension's first one.
    m_notify = static_cast<uint8_t>(extension->first_event + XCB_DAMAGE_NOTIFY);
    m_damage = xcb_generate_id(m_c);
    // Raw rectangles: every drawing is reported, not only the first one
    // after the damage was last taken away.
    xcb_generic_error_t* error = xcb_request_check(
        m_c, xcb_damage_create_checked(m_c, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES));
    if (error) {
        std::free(error);
        m_damage = 0;
        return;
    }
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return;
    m_ok = true;
    m_thread = std::thread([this] { run(); });
}

DrawingWatch::~DrawingWatch()
{
    // The thread sleeps in poll() without a time limit, so it is woken through the eventfd and
    // joined before the descriptor and connection it uses are closed.
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_damage)
        xcb_damage_destroy(m_c, m_damage);
    if (m_c)
        xcb_disconnect(m_c);
}

void DrawingWatch::run()
{
    for (;;) {
        // The queue is emptied before sleeping: an event already read into xcb's own buffer no
        // longer makes the socket readable, and poll() would sleep over it.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == m_notify && e->damage == m_damage
                && m_area.intersects(QRect(e->area.x, e->area.y, e->area.width, e->area.height)))
                m_drawnNs = monotonicNs();
            std::free(event);
        }
        if (xcb_connection_has_error(m_c))
            return;
        pollfd fds[2] = {{xcb_get_file_descriptor(m_c), POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN))
            return;
    }
}

} // namespace kestrum::bench
