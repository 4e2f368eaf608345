/*
 * Watches one process's windows over a separate X connection, reads their pixels and sends them
 * input. The constructor listens on the root window; follow() then sets the process, and poll()
 * feeds the queued events to handle(), which notes the tray icon, the shown window and the popup
 * with the time of each mapping. A window is first recognised when it is reparented and is then
 * watched for its own mapping, so follow() has to run before the windows appear. Input goes
 * through XTest to the whole screen, while focus and closing are requested from the window
 * manager.
 */
#include "AppWindows.h"

#include "MonotonicClock.h"
#include "SharedGrab.h"
#include "XcbScreen.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace kestrum::bench {
namespace {

// The two size classes leave a gap on purpose of the tests in handle(): a 24×24 window can be the
// tray icon, an 800×600 one a shown window, and a 200×150 one is neither.
constexpr int kTrayIconMax = 128;
constexpr int kShownMinWidth = 300;
constexpr int kShownMinHeight = 200;
// A keysym, not a keycode: tap() looks up the key that carries it in the current keyboard mapping.
constexpr uint32_t kControlL = 0xffe3;

// XCB allocates replies with malloc, so they are released with free. A failed request gives a null
// pointer, for which the deleter isn't called.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

AppWindows::AppWindows(const QByteArray& display)
{
    m_c = connectToScreen(display, m_root);
    // Leaves ok() false and the helpers null. Even a failed connection object has to be released,
    // which the destructor does.
    if (xcb_connection_has_error(m_c))
        return;
    m_pidAtom = internAtom(m_c, "_NET_WM_PID");
    m_activeAtom = internAtom(m_c, "_NET_ACTIVE_WINDOW");
    m_closeAtom = internAtom(m_c, "_NET_CLOSE_WINDOW");
    m_keys = xcb_key_symbols_alloc(m_c);
    m_shared = std::make_unique<SharedGrab>(m_c);
    // The server's first write into new shared memory faults on every page
    // (about 20 ms for 1600×1000 here) while the application's round trips
    // wait behind it: one grab of the whole screen now, before anything is
    // timed, makes the memory every window grab after it reuses.
    grab(m_root);
    // Reparenting away from the root window (into the tray, into a frame) is
    // reported to the root's substructure listeners.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The mask belongs to this client alone, so the window manager's own selection on the root is
    // untouched.
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_c);
    Reply<xcb_query_extension_reply_t> xtest(
        xcb_query_extension_reply(m_c, xcb_query_extension(m_c, 5, "XTEST"), nullptr), &std::free);
    // Without the pid atom no window could be matched to the process, and without XTEST or the key
    // table no input could be sent.
    m_ok = m_pidAtom && m_keys && xtest && xtest->present;
}

AppWindows::~AppWindows()
{
    // The shared grab was built on this connection, so it goes before the connection is closed.
    m_shared.reset();
    if (m_keys)
        xcb_key_symbols_free(m_keys);
    if (m_c)
        xcb_disconnect(m_c);
}

int AppWindows::fd() const
{
    return xcb_get_file_descriptor(m_c);
}

// Only events handled from here on are matched with the new pid; windows that are already in place
// are not searched for.
void AppWindows::follow(qint64 pid)
{
    m_pid = pid;
    m_trayCandidate = 0;
    m_trayIcon = 0;
    m_trayIconMappedNs = 0;
    m_framed.clear();
    forgetShownWindow();
    forgetPopup();
}

void AppWindows::forgetPopup()
{
    m_popup = 0;
    m_popupMappedNs = 0;
}

void AppWindows::forgetShownWindow()
{
    m_shown = 0;
    m_shownMappedNs = 0;
}

uint32_t AppWindows::shownWindow() const
{
    return m_shown;
}

void AppWindows::poll()
{
    // Doesn't block: null means that nothing is queued. Each event is allocated by XCB and freed
    // here.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
        handle(event);
        std::free(event);
    }
}

// Costs a round trip to the server. Empty when the window is gone or doesn't carry the property;
// one 32-bit value is asked for, so fewer than 4 bytes means there is none.
std::optional<qint64> AppWindows::pidOf(uint32_t window)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

// The mask is set before the state is read. The other way round, a mapping between the two
// requests would be missed.
void AppWindows::watchMapping(uint32_t window)
{
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
    // It may have been mapped before the mask took effect.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr), &std::free);
    // A window mapped inside a parent that isn't mapped yet is "unviewable", and counts as mapped
    // here too.
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED) {
        xcb_map_notify_event_t mapped{};
        mapped.response_type = XCB_MAP_NOTIFY;
        // Event and window are made equal so that handle() takes this for a notification from the
        // window itself.
        mapped.event = window;
        mapped.window = window;
        handle(reinterpret_cast<xcb_generic_event_t*>(&mapped));
    }
}

void AppWindows::handle(xcb_generic_event_t* event)
{
    // The top bit marks events sent by another client; it is dropped so that those are handled
    // alike.
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        // Back under the root, the window has left its frame or the tray, so it no longer counts
        // as shown.
        if (e->parent == m_root) {
            m_framed.remove(e->window);
            if (e->window == m_shown)
                forgetShownWindow();
            return;
        }
        // An empty pid differs from any number, so windows that don't name their process are
        // skipped here.
        if (!m_pid || pidOf(e->window) != m_pid)
            return;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, e->window), nullptr),
                                                 &std::free);
        if (!geometry)
            return;
        if (!m_trayIcon && geometry->width <= kTrayIconMax && geometry->height <= kTrayIconMax) {
            // Stored before watchMapping(), which may call handle() at once for a window that is
            // already mapped; the same order holds for m_framed below.
            m_trayCandidate = e->window;
            watchMapping(e->window);
        } else if (geometry->width >= kShownMinWidth && geometry->height >= kShownMinHeight) {
            m_framed.insert(e->window);
            watchMapping(e->window);
        }
        return;
    }
    case XCB_MAP_NOTIFY: {
        // A mapping can be reported twice: to the root's listeners, with the root as event window,
        // and to the window's own. Popups are taken from the first kind, the tray icon and framed
        // windows from the second.
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        // Menus and popups are not framed: seen as the root's children.
        if (e->event == m_root && e->override_redirect && m_pid) {
            const std::optional<qint64> pid = pidOf(e->window);
            // A popup that doesn't name its process is accepted as well; only one that names
            // another process is passed over.
            if (!pid || *pid == m_pid) {
                m_popup = e->window;
                m_popupMappedNs = monotonicNs();
            }
            return;
        }
        if (e->event != e->window)
            return;
        if (e->window == m_trayCandidate && !m_trayIcon) {
            m_trayIcon = e->window;
            // This is the moment the event is handled, not when the server mapped the window, so a
            // late poll() gives a late time.
            m_trayIconMappedNs = monotonicNs();
        } else if (m_framed.contains(e->window)) {
            m_shown = e->window;
            m_shownMappedNs = monotonicNs();
        }
        return;
    }
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY: {
        // Destroy and unmap events have the same leading fields, so the window can be read through
        // either type. It stays in m_framed, so a window hidden and mapped again is shown again.
        const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (e->window == m_shown)
            forgetShownWindow();
        if (e->window == m_popup)
            forgetPopup();
        return;
    }
    default:
        return;
    }
}

AppWindows::Pixels AppWindows::grab(uint32_t window)
{
    // The size is asked for on each call since the window may have been resized. If it is gone,
    // the result is not valid.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr),
                                             &std::free);
    if (!geometry)
        return {};
    return grab(window, QRect(0, 0, geometry->width, geometry->height));
}

AppWindows::Pixels AppWindows::grab(uint32_t window, const QRect& area)
{
    Pixels pixels;
    if (area.isEmpty())
        return pixels;
    // Shared memory spares sending the pixels through the socket; when it is missing or fails, the
    // plain image request below takes over.
    if (std::optional<QByteArray> shared = m_shared ? m_shared->read(window, area) : std::nullopt) {
        pixels.width = area.width();
        pixels.height = area.height();
        pixels.data = std::move(*shared);
        return pixels;
    }
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(m_c,
                            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(area.x()),
                                          static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                                          static_cast<uint16_t>(area.height()), ~0u),
                            nullptr),
        &std::free);
    if (!image || image->depth < 24)
        return pixels;
    const int length = xcb_get_image_data_length(image.get());
    // Accepts only 4 bytes per pixel without row padding: 100×50 must give exactly 20,000 bytes.
    // The comparisons below rely on that layout.
    if (length != area.width() * area.height() * 4)
        return pixels;
    pixels.width = area.width();
    pixels.height = area.height();
    pixels.data = QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(image.get())), length);
    return pixels;
}

QPoint AppWindows::fromScreen(uint32_t window, const QPoint& point)
{
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(m_c,
                                        xcb_translate_coordinates(m_c, m_root, window, static_cast<int16_t>(point.x()),
                                                                  static_cast<int16_t>(point.y())),
                                        nullptr),
        &std::free);
    // If the translation fails, the point comes back unchanged, still in screen coordinates.
    return at ? QPoint(at->dst_x, at->dst_y) : point;
}

bool AppWindows::differs(const Pixels& a, const Pixels& b)
{
    if (a.width != b.width || a.height != b.height)
        return true;
    const auto* pa = reinterpret_cast<const uint32_t*>(a.data.constData());
    const auto* pb = reinterpret_cast<const uint32_t*>(b.data.constData());
    int left = a.width;
    int right = -1;
    for (int y = 0; y < a.height; ++y) {
        const qsizetype row = qsizetype(y) * a.width;
        // Equal rows are skipped whole; only rows with some difference are searched pixel by
        // pixel.
        if (std::memcmp(pa + row, pb + row, size_t(a.width) * 4) == 0)
            continue;
        for (int x = 0; x < a.width; ++x) {
            // The top byte is not part of the colour and may differ between equal pixels, so it is
            // masked out.
            if ((pa[row + x] & 0xffffff) != (pb[row + x] & 0xffffff)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // The span runs from the leftmost to the rightmost change over all rows: columns 10 to 12 make
    // 3 and don't count, 10 to 13 make 4 and do. Two thin changes far apart also count, and with
    // no change right is still -1.
    return right >= 0 && right - left + 1 >= 4;
}

// Compares every pixel with the first. An empty grab also gives true, so callers that need to tell
// the two apart must check isValid().
bool AppWindows::isBlank(const Pixels& pixels)
{
    const auto* p = reinterpret_cast<const uint32_t*>(pixels.data.constData());
    const qsizetype count = qsizetype(pixels.width) * pixels.height;
    for (qsizetype i = 1; i < count; ++i) {
        if ((p[i] & 0xffffff) != (p[0] & 0xffffff))
            return false;
    }
    return true;
}

void AppWindows::activate(uint32_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_activeAtom;
    message.data.data32[0] = 2; // from a pager: the window manager obeys
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with these two masks, which is how a request reaches the window manager.
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_c);
}

// The pointer really moves, and the press goes to whatever window is on top at that point. True
// means that the events were sent, not that the window reacted.
bool AppWindows::click(uint32_t window, int x, int y)
{
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, window, m_root, static_cast<int16_t>(x), static_cast<int16_t>(y)),
            nullptr),
        &std::free);
    if (!at)
        return false;
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, at->dst_x, at->dst_y, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
    return true;
}

bool AppWindows::tap(uint32_t keysym, bool control)
{
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(xcb_key_symbols_get_keycode(m_keys, keysym), &std::free);
    std::unique_ptr<xcb_keycode_t, decltype(&std::free)> controlCodes(
        xcb_key_symbols_get_keycode(m_keys, kControlL), &std::free);
    // Checked before any event is sent, so a missing key can't leave Control pressed.
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL || (control && (!controlCodes || !controlCodes.get()[0])))
        return false;
    const xcb_keycode_t code = codes.get()[0];
    if (control)
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, controlCodes.get()[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Control is released after the key, so that it is held for the whole stroke.
    if (control)
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, controlCodes.get()[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
    return true;
}

void AppWindows::clickAt(int x, int y, int button)
{
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, static_cast<int16_t>(x),
                        static_cast<int16_t>(y), 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, static_cast<uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, static_cast<uint8_t>(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
}

void AppWindows::wheel(int x, int y, bool down)
{
    // X reports wheel notches as button clicks: 4 is up and 5 is down.
    clickAt(x, y, down ? 5 : 4);
}

bool AppWindows::type(const QString& text)
{
    for (const QChar c : text) {
        // For these characters the keysym equals the character code, so it can be passed to tap()
        // directly. The text is checked as it is typed: "ab1" sends a and b, then returns false.
        if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) && c != QLatin1Char(' '))
            return false;
        if (!tap(c.unicode()))
            return false;
    }
    return true;
}

void AppWindows::close(uint32_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_closeAtom;
    // Here the time comes first and the source second, the reverse of the activation message.
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_c);
}

} // namespace kestrum::bench
