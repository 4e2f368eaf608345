/*
 * Pings a window from a thread of its own and keeps the longest time an answer took. run() stores
 * the send time of each ping under its serial in m_pending and, when the answer comes, feeds the
 * wait into two maxima, one for the step and one for the shorter window inside it. The caller's
 * thread picks the target, starts the measures and reads them, with m_mutex guarding what both
 * threads touch. Readers also count pings still open, so a hang shows while it lasts.
 */
#include "StallProbe.h"

#include "MonotonicClock.h"
#include "XcbScreen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

namespace kestrum::bench {
namespace {

// 5 ms between pings, in nanoseconds like the times of monotonicNs().
constexpr qint64 kIntervalNs = 5'000'000;

} // namespace

StallProbe::StallProbe(const QByteArray& display)
{
    m_c = connectToScreen(display, m_root);
    // Without a connection m_ok stays false and no thread starts, which is why the destructor
    // tests joinable().
    if (xcb_connection_has_error(m_c))
        return;
    m_protocols = internAtom(m_c, "WM_PROTOCOLS");
    m_ping = internAtom(m_c, "_NET_WM_PING");
    // Qt sends its answers to the root window for its structure.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_c);
    m_ok = m_protocols && m_ping;
    // Started last, because run() uses the connection, the root window and both atoms without a
    // lock.
    m_thread = std::thread([this] { run(); });
}

StallProbe::~StallProbe()
{
    // The thread must have ended before the connection it reads from is closed.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_c)
        xcb_disconnect(m_c);
}

void StallProbe::setTarget(uint32_t window)
{
    std::lock_guard lock(m_mutex);
    m_target = window;
    // Answers to the old window's pings may still arrive; their serials are no longer found, and
    // as m_serial is not reset they cannot match a new ping.
    m_pending.clear();
    ++m_generation;
}

void StallProbe::beginStep()
{
    std::lock_guard lock(m_mutex);
    m_longestMs = -1;
    m_answered = 0;
    // A ping sent before the step and answered in it counts for its wait
    // inside the step only.
    const qint64 now = monotonicNs();
    m_stepNs = now;
    m_longestSentNs = now;
    // For example, a ping sent 30 ms before the step and answered 10 ms into it counts as 10 ms.
    for (qint64& sent : m_pending)
        sent = now;
}

double StallProbe::longestMs()
{
    std::lock_guard lock(m_mutex);
    return withUnanswered(m_longestMs);
}

void StallProbe::beginWindow()
{
    std::lock_guard lock(m_mutex);
    m_windowLongestMs = -1;
}

double StallProbe::windowLongestMs()
{
    std::lock_guard lock(m_mutex);
    return withUnanswered(m_windowLongestMs);
}

// For example, the longest answered wait is 12 ms, for a ping sent 300 ms into the step. If a ping
// sent at 500 ms is still open 20 ms later, the result is 500; at 8 ms it would still be 300.
double StallProbe::longestSentMs()
{
    std::lock_guard lock(m_mutex);
    // An unanswered ping older than the longest answered wait is the longest.
    const qint64 oldest = oldestUnansweredNs();
    const bool unanswered = oldest && (monotonicNs() - oldest) / 1e6 > m_longestMs;
    return ((unanswered ? oldest : m_longestSentNs) - m_stepNs) / 1e6;
}

qint64 StallProbe::oldestUnansweredNs() const
{
    // 0 stands for "none yet", so the first send time is taken as it is and later ones only if
    // smaller. The hash has no order, hence the full pass.
    qint64 oldest = 0;
    for (qint64 sent : std::as_const(m_pending))
        oldest = oldest ? std::min(oldest, sent) : sent;
    return oldest;
}

double StallProbe::withUnanswered(double longest) const
{
    // A ping not answered yet counts by its age.
    const qint64 oldest = oldestUnansweredNs();
    return oldest ? std::max(longest, (monotonicNs() - oldest) / 1e6) : longest;
}

int StallProbe::answered()
{
    std::lock_guard lock(m_mutex);
    return m_answered;
}

void StallProbe::run()
{
    const int fd = xcb_get_file_descriptor(m_c);
    qint64 nextPing = monotonicNs();
    while (!m_stop) {
        const qint64 now = monotonicNs();
        if (now >= nextPing) {
            // Counted from now and not from the missed time, so a late turn is not followed by a
            // burst of pings.
            nextPing = now + kIntervalNs;
            std::lock_guard lock(m_mutex);
            const uint32_t target = m_target;
            if (target) {
                xcb_client_message_event_t ping{};
                ping.response_type = XCB_CLIENT_MESSAGE;
                ping.format = 32;
                ping.window = target;
                ping.type = m_protocols;
                ping.data.data32[0] = m_ping;
                ping.data.data32[1] = ++m_serial; // the timestamp field, echoed back
                ping.data.data32[2] = target;
                xcb_send_event(m_c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
                xcb_flush(m_c);
                // Only this thread reads the answers, so none can be looked up before its ping is
                // entered here.
                m_pending.insert(m_serial, now);
            }
        }
        // Waits at most 1 ms, which keeps the ping interval and lets m_stop be noticed soon.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 1);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The top bit marks events sent by another client, as the answers are; it is masked
            // off to compare the type.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                // The ping carried the target as its window; the answer carries the root.
                if (message->type == m_protocols && message->data.data32[0] == m_ping && message->window == m_root) {
                    const qint64 arrived = monotonicNs();
                    std::lock_guard lock(m_mutex);
                    const auto found = m_pending.constFind(message->data.data32[1]);
                    if (found != m_pending.cend()) {
                        const double waited = (arrived - *found) / 1e6;
                        // Compared before the maximum is raised, otherwise the test could never
                        // hold. Of equal waits the earliest keeps its send time.
                        if (waited > m_longestMs)
                            m_longestSentNs = *found;
                        m_longestMs = std::max(m_longestMs, waited);
                        m_windowLongestMs = std::max(m_windowLongestMs, waited);
                        ++m_answered;
                        m_pending.erase(found);
                    }
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_c))
            break;
    }
}

} // namespace kestrum::bench
