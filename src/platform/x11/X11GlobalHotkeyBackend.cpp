#include "X11GlobalHotkeyBackend.h"

#include <QCoreApplication>
#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>

namespace kestrum {

namespace {

// The modifiers a hot key can carry; every other bit of an event's state
// (the locks, AltGr) is ignored when matching a press.
constexpr quint16 kHotkeyModifierBits =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

} // namespace

X11GlobalHotkeyBackend::X11GlobalHotkeyBackend(QObject* parent)
    : GlobalHotkeyBackend(parent)
    , m_x11(X11Connection::fromApplication())
{
    if (!m_x11)
        return;
    m_symbols = xcb_key_symbols_alloc(m_x11->connection);
    m_numLockMask = findNumLockMask();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotkeyBackend::~X11GlobalHotkeyBackend()
{
    if (!m_x11)
        return;
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (const Grab& g : std::as_const(m_grabs))
        ungrab(g);
    xcb_flush(m_x11->connection);
    xcb_key_symbols_free(m_symbols);
}

quint16 X11GlobalHotkeyBackend::x11ModifierMask(HotkeyModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & HotkeyModifier::Control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotkeyModifier::Alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotkeyModifier::Shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotkeyModifier::Super)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

HotkeyGrabResult X11GlobalHotkeyBackend::registerHotkey(quint32 id, quint32 keysym, HotkeyModifiers modifiers)
{
    unregisterHotkey(id);
    if (!m_x11)
        return HotkeyGrabResult::Unavailable;

    Grab g;
    g.keysym = keysym;
    g.modifiers = modifiers;
    g.mask = x11ModifierMask(modifiers);
    g.keycodes = keycodesFor(keysym);
    if (g.keycodes.isEmpty())
        return HotkeyGrabResult::Unavailable;
    // Two ids of ours on one combination could not be told apart.
    for (const quint8 keycode : std::as_const(g.keycodes)) {
        if (grabFor(keycode, g.mask))
            return HotkeyGrabResult::Refused;
    }

    const HotkeyGrabResult result = grab(g);
    if (result == HotkeyGrabResult::Registered)
        m_grabs.insert(id, g);
    return result;
}

void X11GlobalHotkeyBackend::unregisterHotkey(quint32 id)
{
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.cend())
        return;
    const Grab g = *it;
    m_grabs.erase(it);
    ungrab(g);
    xcb_flush(m_x11->connection);
}

QList<quint8> X11GlobalHotkeyBackend::keycodesFor(quint32 keysym) const
{
    QList<quint8> keycodes;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!found)
        return keycodes;
    for (xcb_keycode_t* k = found; *k != XCB_NO_SYMBOL; ++k) {
        if (!keycodes.contains(*k))
            keycodes.append(*k);
    }
    std::free(found);
    return keycodes;
}

QList<quint16> X11GlobalHotkeyBackend::lockVariants() const
{
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask) {
        variants << m_numLockMask;
        variants << quint16(m_numLockMask | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

HotkeyGrabResult X11GlobalHotkeyBackend::grab(const Grab& g)
{
    xcb_connection_t* c = m_x11->connection;
    QList<xcb_void_cookie_t> cookies;
    for (const quint8 keycode : g.keycodes) {
        for (const quint16 variant : lockVariants()) {
            // owner_events false: every press is reported to the root window,
            // also while one of our own windows has the focus.
            cookies << xcb_grab_key_checked(c, 0, m_x11->root, quint16(g.mask | variant), keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        }
    }
    bool refused = false;
    bool failed = false;
    for (const xcb_void_cookie_t& cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            if (error->error_code == XCB_ACCESS)
                refused = true;
            else
                failed = true;
            std::free(error);
        }
    }
    if (refused || failed) {
        // Releases only what this client holds; another client's grab stays.
        ungrab(g);
        xcb_flush(c);
        return refused ? HotkeyGrabResult::Refused : HotkeyGrabResult::Unavailable;
    }
    return HotkeyGrabResult::Registered;
}

void X11GlobalHotkeyBackend::ungrab(const Grab& g)
{
    for (const quint8 keycode : g.keycodes) {
        m_down.remove(keycode);
        m_lastRelease.remove(keycode);
        for (const quint16 variant : lockVariants())
            xcb_ungrab_key(m_x11->connection, keycode, m_x11->root, quint16(g.mask | variant));
    }
}

quint16 X11GlobalHotkeyBackend::findNumLockMask() const
{
    xcb_connection_t* c = m_x11->connection;
    const QList<quint8> numLockKeys = keycodesFor(XK_Num_Lock);
    if (numLockKeys.isEmpty())
        return 0;
    auto cookie = xcb_get_modifier_mapping(c);
    xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, cookie, nullptr);
    if (!reply)
        return 0;
    quint16 mask = 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (numLockKeys.contains(keycodes[modifier * perModifier + i])) {
                mask = quint16(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

void X11GlobalHotkeyBackend::refreshKeyboardMapping()
{
    // Key codes and the Num Lock modifier may have moved: grab everything anew.
    const QHash<quint32, Grab> old = m_grabs;
    for (const Grab& g : old)
        ungrab(g);
    m_grabs.clear();
    m_numLockMask = findNumLockMask();
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        registerHotkey(it.key(), it->keysym, it->modifiers);
    xcb_flush(m_x11->connection);
}

std::optional<quint32> X11GlobalHotkeyBackend::grabFor(quint8 keycode, quint16 state) const
{
    const quint16 mods = state & kHotkeyModifierBits;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->mask == mods && it->keycodes.contains(keycode))
            return it.key();
    }
    return std::nullopt;
}

bool X11GlobalHotkeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_grabs.isEmpty())
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS: {
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        const std::optional<quint32> id = grabFor(press->detail, press->state);
        if (!id)
            return false;
        // A held key repeats either as presses without releases between
        // them, or as release-press pairs that carry the same time.
        const bool repeat = m_down.contains(press->detail)
            || m_lastRelease.value(press->detail, XCB_CURRENT_TIME) == press->time;
        m_down.insert(press->detail);
        if (!repeat)
            emit activated(*id);
        return true;
    }
    case XCB_KEY_RELEASE: {
        auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
        m_down.remove(release->detail);
        m_lastRelease.insert(release->detail, release->time);
        return false;
    }
    case XCB_MAPPING_NOTIFY: {
        auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        xcb_refresh_keyboard_mapping(m_symbols, mapping);
        if (mapping->request != XCB_MAPPING_POINTER)
            refreshKeyboardMapping();
        return false;
    }
    default:
        return false;
    }
}

} // namespace kestrum
