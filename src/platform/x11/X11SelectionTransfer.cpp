/*
 * Plays the requestor in X selection transfers. convert has the owner write the value into
 * m_property on a window that is never mapped, waits for SelectionNotify, then reads and deletes
 * the property; if it holds the INCR marker, readIncrementally collects the parts. waitForEvent
 * discards events of other types while it waits, so transfers must run one after another, each
 * step in this order. Failures and timeouts come back as an empty optional.
 */
#include "X11SelectionTransfer.h"

#include "platform/x11/X11Connection.h"

#include <QDeadlineTimer>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace kestrum {

X11SelectionTransfer::X11SelectionTransfer()
{
    m_c = X11Connection::connectPrivately();
    if (xcb_connection_has_error(m_c))
        return;
    const xcb_window_t root = X11Connection::defaultRoot(m_c);
    if (root == XCB_WINDOW_NONE)
        return;
    m_property = atom("_KESTRUM_SELECTION");
    m_incr = atom("INCR");
    const xcb_window_t window = xcb_generate_id(m_c);
    // Property events announce the parts of an incremental transfer; without this mask
    // readIncrementally would wait until its deadline.
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_c);
    // Set last because isValid() tests it: an early return above leaves the object invalid and
    // convert refuses to run.
    m_window = window;
}

X11SelectionTransfer::~X11SelectionTransfer()
{
    if (m_c)
        xcb_disconnect(m_c);
}

xcb_atom_t X11SelectionTransfer::atom(const char* name)
{
    auto cookie = xcb_intern_atom(m_c, 0, quint16(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_c, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_generic_event_t* X11SelectionTransfer::waitForEvent(quint8 type, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The queue is drained before polling the socket: xcb may have read events into memory
        // already, and poll() would then sleep although one is waiting.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The top bit marks events sent by another client with SendEvent, as SelectionNotify
            // is, so it is masked off before comparing.
            if ((event->response_type & ~0x80) == type)
                return event;
            std::free(event); // nothing else on this private connection matters
        }
        if (xcb_connection_has_error(m_c))
            return nullptr;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return nullptr;
        // The result of poll() does not matter: on data, timeout or interruption the loop looks at
        // the queue and the deadline again.
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

std::optional<X11SelectionTransfer::Value> X11SelectionTransfer::readProperty(bool remove)
{
    // Sizes are in 32-bit units; one read takes what fits under the cap.
    const quint32 units = quint32(maxBytes / 4 + 1);
    auto cookie = xcb_get_property(m_c, remove ? 1 : 0, m_window, m_property, XCB_ATOM_ANY, 0, units);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_c, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<Value> value;
    // Type NONE means the property does not exist. A property of zero length does have a type and
    // yields an empty Value, which readIncrementally needs as its end mark.
    if (reply->bytes_after == 0 && reply->type != XCB_ATOM_NONE) {
        const int length = xcb_get_property_value_length(reply);
        if (length <= maxBytes)
            value = Value{reply->type, QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length)};
    }
    std::free(reply);
    if (remove)
        xcb_flush(m_c);
    return value;
}

std::optional<X11SelectionTransfer::Value> X11SelectionTransfer::readIncrementally()
{
    // The owner sends parts, each after we delete the previous one; an empty
    // part ends the value.
    Value total;
    // One deadline of 5000 ms covers all parts together, so an owner that trickles data cannot
    // extend the wait.
    QDeadlineTimer deadline(replyTimeoutMs * 5);
    for (;;) {
        xcb_generic_event_t* event = nullptr;
        for (;;) {
            event = waitForEvent(XCB_PROPERTY_NOTIFY, int(qMax<qint64>(0, deadline.remainingTime())));
            if (!event)
                return std::nullopt;
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // Our own deletions raise PropertyNotify too, with state DELETE; taking one for a new
            // part would read a missing property and abort the transfer.
            const bool ours = notify->atom == m_property && notify->state == XCB_PROPERTY_NEW_VALUE;
            std::free(event);
            if (ours)
                break;
        }
        // Reading with deletion is also the signal to the owner to send the next part.
        const std::optional<Value> part = readProperty(true);
        if (!part)
            return std::nullopt;
        if (part->data.isEmpty())
            return total;
        total.type = part->type;
        // Checked before appending, so the buffer never grows beyond maxBytes.
        if (total.data.size() + part->data.size() > maxBytes)
            return std::nullopt;
        total.data += part->data;
    }
}

std::optional<X11SelectionTransfer::Value> X11SelectionTransfer::convert(xcb_atom_t selection, xcb_atom_t target)
{
    if (!isValid() || target == XCB_ATOM_NONE)
        return std::nullopt;
    // Clears what an abandoned transfer may have left, so that it cannot be read as this answer.
    xcb_delete_property(m_c, m_window, m_property);
    xcb_convert_selection(m_c, m_window, selection, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_c);

    xcb_generic_event_t* event = nullptr;
    for (;;) {
        event = waitForEvent(XCB_SELECTION_NOTIFY, replyTimeoutMs);
        if (!event)
            return std::nullopt;
        auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        // A late answer to an earlier request is not this one's.
        if (notify->selection == selection && notify->target == target)
            break;
        std::free(event);
    }
    const bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property == XCB_ATOM_NONE;
    std::free(event);
    if (refused)
        return std::nullopt;

    // For INCR this deletion tells the owner to start. The notice for the marker itself came
    // before SelectionNotify and was discarded by the wait above, so readIncrementally does not
    // mistake it for a part.
    const std::optional<Value> value = readProperty(true);
    if (value && value->type == m_incr)
        return readIncrementally();
    return value;
}

QList<xcb_atom_t> X11SelectionTransfer::targets(xcb_atom_t selection)
{
    QList<xcb_atom_t> atoms;
    const std::optional<Value> value = convert(selection, atom("TARGETS"));
    if (!value || value->type != XCB_ATOM_ATOM)
        return atoms;
    // Atoms are 32 bits wide, so 12 bytes give 3 atoms; a trailing fragment is dropped by the
    // division.
    const qsizetype count = value->data.size() / qsizetype(sizeof(xcb_atom_t));
    atoms.resize(count);
    std::memcpy(atoms.data(), value->data.constData(), size_t(count) * sizeof(xcb_atom_t));
    return atoms;
}

} // namespace kestrum
