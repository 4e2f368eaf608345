/*
 * Takes global hot keys by grabbing key combinations on the root window and turns their presses
 * into activated() signals. Keys are given by XKB name and resolved to keycodes through tables
 * read from the server, and each combination is grabbed once per state of the lock keys. A
 * registration either waits for the server or is sent off and polled by a timer; successful ones
 * end up in m_grabs, which the native event filter searches on each key press. A keymap change
 * marks the tables stale and queues one refresh of the held and waiting grabs, and those given up
 * are reported through registrationLost().
 */
#include "X11GlobalHotkeyBackend.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>

// The XKB header names a member "explicit".
#define explicit explicit_
#include <xcb/xcbext.h>
#include <xcb/xkb.h>
#undef explicit

namespace kestrum {

namespace {

// The threshold is warning, so the info message about a lost hot key shows only when this category
// is turned up.
Q_LOGGING_CATEGORY(lcHotkeys, "kestrum.x11.hotkeys", QtWarningMsg)

// The modifiers a hot key can carry; every other bit of an event's state
// (the locks, AltGr, the layout group) is ignored when matching a press.
constexpr quint16 kHotkeyModifierBits =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// XKB pads key names shorter than four characters with NULs.
QByteArray keyName(const char (&name)[4])
{
    // A name of full length, such as "AC12", has no terminator, so the length has to be bounded at
    // 4; "ESC" followed by a NUL gives 3 bytes.
    return QByteArray(name, int(qstrnlen(name, 4)));
}

} // namespace

X11GlobalHotkeyBackend::X11GlobalHotkeyBackend(QObject* parent)
    : GlobalHotkeyBackend(parent)
    , m_x11(X11Connection::fromApplication())
{
    // The answers of a few requests: in within a millisecond or so.
    m_laterPoll.setInterval(2);
    m_laterPoll.setTimerType(Qt::PreciseTimer);
    connect(&m_laterPoll, &QTimer::timeout, this, &X11GlobalHotkeyBackend::pollLaterGrabs);
    if (!m_x11)
        return;
    xcb_connection_t* c = m_x11->connection;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
    // A client has to announce its use of XKB before the server accepts its other XKB requests,
    // such as the one for key names.
    xcb_xkb_use_extension_reply_t* use =
        ext && ext->present ? xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr) : nullptr;
    if (use && use->supported)
        m_xkbEvent = ext->first_event;
    std::free(use);
    if (!m_xkbEvent) {
        qCWarning(lcHotkeys) << "the X server has no XKB: no global hot keys";
        return;
    }
    // Has to be known before the first grab, since lockVariants() builds on it.
    m_numLockMask = findNumLockMask();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotkeyBackend::~X11GlobalHotkeyBackend()
{
    if (!isAvailable())
        return;
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    // keys() returns a copy, which the loop needs because dropLaterGrab() erases from m_later.
    for (const quint32 id : m_later.keys())
        dropLaterGrab(id);
    for (const Grab& g : std::as_const(m_grabs))
        ungrab(g);
    xcb_flush(m_x11->connection);
}

// Control with Alt gives 0x04 | 0x08 = 0x0c. Each bit set here must also be in
// kHotkeyModifierBits, or grabFor() could not match the press.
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

// Checks and resolves only; no grab is sent. lockVariants stays empty in the result, and the
// callers fill it in.
std::variant<X11GlobalHotkeyBackend::Grab, HotkeyGrabResult>
X11GlobalHotkeyBackend::makeGrab(const QByteArray& name, HotkeyModifiers modifiers) const
{
    if (!isAvailable())
        return HotkeyGrabResult::Unavailable;
    Grab g;
    g.keyName = name;
    g.modifiers = modifiers;
    g.mask = x11ModifierMask(modifiers);
    const std::optional<quint8> keycode = keycodeOf(name);
    if (!keycode)
        return HotkeyGrabResult::Unavailable;
    g.keycode = *keycode;
    // Two ids of ours on one combination could not be told apart.
    if (combinationTaken(g))
        return HotkeyGrabResult::Refused;
    return g;
}

// The server would not object to a duplicate: a second grab by the same client just replaces the
// first. Grabs still waiting for their answer count as taken, while entries with a known result
// hold nothing.
bool X11GlobalHotkeyBackend::combinationTaken(const Grab& g) const
{
    if (grabFor(g.keycode, g.mask))
        return true;
    return std::any_of(m_later.cbegin(), m_later.cend(), [&g](const LaterGrab& later) {
        return !later.known && later.grab.keycode == g.keycode && later.grab.mask == g.mask;
    });
}

HotkeyGrabResult X11GlobalHotkeyBackend::registerHotkey(quint32 id, const QByteArray& name, HotkeyModifiers modifiers)
{
    // Goes first so that registering an id again with its own combination is not refused as taken.
    // If the new registration fails, the old one is gone as well.
    unregisterHotkey(id);
    std::variant<Grab, HotkeyGrabResult> made = makeGrab(name, modifiers);
    if (const HotkeyGrabResult* result = std::get_if<HotkeyGrabResult>(&made))
        return *result;
    Grab g = std::get<Grab>(std::move(made));
    const HotkeyGrabResult result = grab(g);
    if (result == HotkeyGrabResult::Registered) {
        // Stored with the grab so that ungrab() releases the very masks that were taken, even
        // after m_numLockMask has changed.
        g.lockVariants = lockVariants();
        m_grabs.insert(id, g);
    }
    return result;
}

// The result comes through registrationAnswered(), from the poll timer. That holds for a result
// known at once too, so the caller is not answered from inside this call.
void X11GlobalHotkeyBackend::registerHotkeyLater(quint32 id, const QByteArray& name, HotkeyModifiers modifiers)
{
    unregisterHotkey(id);
    std::variant<Grab, HotkeyGrabResult> made = makeGrab(name, modifiers);
    LaterGrab later;
    if (const HotkeyGrabResult* result = std::get_if<HotkeyGrabResult>(&made)) {
        later.known = *result;
    } else {
        later.grab = std::get<Grab>(std::move(made));
        later.grab.lockVariants = lockVariants();
        later.cookies = sendGrab(later.grab, later.grab.lockVariants);
        // A successful grab sends no answer, so silence alone proves nothing. This request does
        // get a reply, and the server works in order: once the reply is here, any error of the
        // grabs before it has arrived.
        later.fence = xcb_get_input_focus(m_x11->connection).sequence;
        // Polling does not send buffered requests, so without the flush the answer might not come.
        xcb_flush(m_x11->connection);
    }
    m_later.insert(id, later);
    m_laterPoll.start();
}

void X11GlobalHotkeyBackend::pollLaterGrabs()
{
    QList<std::pair<quint32, HotkeyGrabResult>> answers;
    for (auto it = m_later.begin(); it != m_later.end();) {
        HotkeyGrabResult result;
        if (it->known) {
            result = *it->known;
        } else {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            // Zero means that the fence is still unanswered. An error in place of the reply ends
            // the wait as well.
            if (!xcb_poll_for_reply(m_x11->connection, it->fence, &reply, &error)) {
                ++it;
                continue;
            }
            std::free(reply);
            std::free(error);
            // Past the fence: the grabs' errors are in, no round trip here.
            result = finishGrab(it->grab, it->grab.lockVariants, it->cookies);
            if (result == HotkeyGrabResult::Registered)
                m_grabs.insert(it.key(), it->grab);
        }
        answers << std::pair{it.key(), result};
        it = m_later.erase(it);
    }
    // Stopped before the signals go out, so a slot that calls registerHotkeyLater() starts the
    // timer again and it stays running.
    if (m_later.isEmpty())
        m_laterPoll.stop();
    // Emitted only after the loop, because a slot may register or unregister keys and so change
    // m_later under the iterator.
    for (const auto& [id, result] : std::as_const(answers))
        emit registrationAnswered(id, result);
}

void X11GlobalHotkeyBackend::dropLaterGrab(quint32 id)
{
    const auto it = m_later.constFind(id);
    if (it == m_later.cend())
        return;
    // A copy, since the erase below ends the life of the entry.
    const LaterGrab later = *it;
    m_later.erase(it);
    if (m_later.isEmpty())
        m_laterPoll.stop();
    if (later.known)
        return;
    xcb_connection_t* c = m_x11->connection;
    // Tells xcb to throw away answers nobody will collect; otherwise it would keep them for the
    // life of the connection.
    for (const xcb_void_cookie_t& cookie : later.cookies)
        xcb_discard_reply(c, cookie.sequence);
    xcb_discard_reply(c, later.fence);
    // Whatever it took goes; a grab of another client stays.
    ungrab(later.grab);
    xcb_flush(c);
}

// An id may be waiting in m_later or held in m_grabs, so both are cleared. An unknown id changes
// nothing.
void X11GlobalHotkeyBackend::unregisterHotkey(quint32 id)
{
    dropLaterGrab(id);
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.cend())
        return;
    const Grab g = *it;
    m_grabs.erase(it);
    ungrab(g);
    xcb_flush(m_x11->connection);
}

QByteArray X11GlobalHotkeyBackend::keyNameOfNativeKey(quint32 nativeScanCode) const
{
    // Keycodes fit in 8 bits. Without the check the cast below would wrap, and 300 would be looked
    // up as 44.
    if (!isAvailable() || nativeScanCode > 255)
        return {};
    readKeyNames();
    return m_nameByKeycode.value(quint8(nativeScanCode));
}

// Refills both tables, but only after a keymap change; other calls return at once and cost no
// round trip.
void X11GlobalHotkeyBackend::readKeyNames() const
{
    if (!m_namesStale)
        return;
    m_namesStale = false;
    m_keycodeByName.clear();
    m_nameByKeycode.clear();
    xcb_connection_t* c = m_x11->connection;
    const quint32 which = XCB_XKB_NAME_DETAIL_KEY_NAMES | XCB_XKB_NAME_DETAIL_KEY_ALIASES;
    xcb_xkb_get_names_reply_t* reply =
        xcb_xkb_get_names_reply(c, xcb_xkb_get_names(c, XCB_XKB_ID_USE_CORE_KBD, which), nullptr);
    if (!reply) {
        qCWarning(lcHotkeys) << "could not read the keymap's key names";
        return;
    }
    // The lists vary in length, and the counts in the reply tell where each one lies. The unpacked
    // pointers lead into the reply itself, so it may be freed only after both loops.
    xcb_xkb_get_names_value_list_t list{};
    xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(reply), reply->nTypes, reply->indicators,
                                        reply->virtualMods, reply->groupNames, reply->nKeys, reply->nKeyAliases,
                                        reply->nRadioGroups, reply->which, &list);
    for (int i = 0; i < reply->nKeys; ++i) {
        const QByteArray name = keyName(list.keyNames[i].name);
        if (name.isEmpty())
            continue;
        // Names are listed from the first keycode on: with firstKey 8, entry 30 belongs to keycode
        // 38.
        const quint8 keycode = quint8(reply->firstKey + i);
        m_nameByKeycode.insert(keycode, name);
        // The first key of a name wins, as in the keymap itself.
        if (!m_keycodeByName.contains(name))
            m_keycodeByName.insert(name, keycode);
    }
    // Aliases ("AC12" for "BKSL") lead to the key of the real name.
    for (int i = 0; i < reply->nKeyAliases; ++i) {
        // An alias is skipped when its real name has no key, or when its own name is already in
        // the table, so it cannot displace a real key.
        const QByteArray alias = keyName(list.keyAliases[i].alias);
        const auto real = m_keycodeByName.constFind(keyName(list.keyAliases[i].real));
        if (real == m_keycodeByName.cend() || m_keycodeByName.contains(alias))
            continue;
        // A copy: an insert may move the hash's entries, `*real` among them.
        const quint8 keycode = *real;
        m_keycodeByName.insert(alias, keycode);
    }
    std::free(reply);
}

std::optional<quint8> X11GlobalHotkeyBackend::keycodeOf(const QByteArray& name) const
{
    readKeyNames();
    const auto it = m_keycodeByName.constFind(name);
    if (it == m_keycodeByName.cend())
        return std::nullopt;
    return *it;
}

// The server compares a grab's modifiers exactly, so Caps Lock or Num Lock would otherwise hide
// the hot key. With Num Lock on 0x10 the variants are 0, 0x02, 0x10 and 0x12; a mask of 0x0c is
// then grabbed as 0x0c, 0x0e, 0x1c and 0x1e.
QList<quint16> X11GlobalHotkeyBackend::lockVariants() const
{
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask) {
        variants << m_numLockMask;
        variants << quint16(m_numLockMask | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

// Returns one cookie per variant. The checked form keeps an error with its cookie instead of
// putting it in the event queue, and finishGrab() or dropLaterGrab() has to claim each cookie.
QList<xcb_void_cookie_t> X11GlobalHotkeyBackend::sendGrab(const Grab& g, const QList<quint16>& variants)
{
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 variant : variants) {
        // owner_events false: every press is reported to the root window,
        // also while one of our own windows has the focus.
        cookies << xcb_grab_key_checked(m_x11->connection, 0, m_x11->root, quint16(g.mask | variant), g.keycode,
                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    return cookies;
}

// All or nothing: if one variant fails, the others are released too, since the hot key would
// otherwise work only in some lock states. An access error means that another client holds the
// combination, and it outweighs other errors in the result.
HotkeyGrabResult X11GlobalHotkeyBackend::finishGrab(const Grab& g, const QList<quint16>& variants,
                                                    const QList<xcb_void_cookie_t>& cookies)
{
    xcb_connection_t* c = m_x11->connection;
    bool refused = false;
    bool failed = false;
    // Runs through all cookies even after a failure, so that no error is left uncollected in xcb.
    for (const xcb_void_cookie_t& cookie : cookies) {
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
        Grab held = g;
        // A grab fresh from makeGrab() has no variants of its own yet, so the ones just sent are
        // filled in for ungrab().
        held.lockVariants = variants;
        ungrab(held);
        xcb_flush(c);
        return refused ? HotkeyGrabResult::Refused : HotkeyGrabResult::Unavailable;
    }
    return HotkeyGrabResult::Registered;
}

// Waits for the server's answer. It does not record the variants in the grab; the caller does that
// on success.
HotkeyGrabResult X11GlobalHotkeyBackend::grab(const Grab& g)
{
    const QList<quint16> variants = lockVariants();
    return finishGrab(g, variants, sendGrab(g, variants));
}

void X11GlobalHotkeyBackend::ungrab(const Grab& g)
{
    // The key's release may not reach us once the grab is gone. A leftover entry would make the
    // first press of a later grab look like a repeat.
    m_down.remove(g.keycode);
    m_lastRelease.remove(g.keycode);
    for (const quint16 variant : g.lockVariants)
        xcb_ungrab_key(m_x11->connection, g.keycode, m_x11->root, quint16(g.mask | variant));
}

// The modifier map has eight rows of keycodes_per_modifier entries, and the row number is the
// modifier's bit. With 4 entries per row, Num Lock found at index 16 is in row 4, which gives 1 <<
// 4 = 0x10. The result is 0 when the key is missing or bound to no modifier.
quint16 X11GlobalHotkeyBackend::findNumLockMask() const
{
    xcb_connection_t* c = m_x11->connection;
    const std::optional<quint8> numLock = keycodeOf("NMLK");
    if (!numLock)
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
            if (keycodes[modifier * perModifier + i] == *numLock) {
                mask = quint16(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

void X11GlobalHotkeyBackend::keyboardChanged()
{
    // Set at once, not in the queued refresh, so a lookup made in between already reads the new
    // keymap.
    m_namesStale = true;
    // One layout switch brings several notices: take the grabs again once.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Queued, so the refresh makes its round trips and emits its signals outside the event filter
    // that called this.
    QMetaObject::invokeMethod(this, &X11GlobalHotkeyBackend::refreshKeyboard, Qt::QueuedConnection);
}

void X11GlobalHotkeyBackend::refreshKeyboard()
{
    // Cleared first, so a notice that comes during the refresh can queue another one.
    m_refreshQueued = false;
    // Grabs sent for the old keymap: dropped, and answered so that they are tried again.
    QList<quint32> later;
    // The ids are collected first because the next loop erases and inserts in the same table.
    for (auto it = m_later.cbegin(); it != m_later.cend(); ++it) {
        if (!it->known)
            later << it.key();
    }
    for (const quint32 id : std::as_const(later)) {
        dropLaterGrab(id);
        m_later.insert(id, LaterGrab{{}, {}, 0, HotkeyGrabResult::Unavailable});
        // Dropping the last waiting grab stops the timer, so it is started again to deliver the
        // result just stored.
        m_laterPoll.start();
    }
    const quint16 oldNumLock = m_numLockMask;
    m_numLockMask = findNumLockMask();
    // A grab is taken again only where its key or the Num Lock modifier moved:
    // in between, another client could take the combination.
    QList<std::pair<quint32, HotkeyGrabResult>> lost;
    for (auto it = m_grabs.begin(); it != m_grabs.end();) {
        const std::optional<quint8> keycode = keycodeOf(it->keyName);
        // An empty optional equals no keycode, so a key that has vanished from the keymap does not
        // pass as unchanged.
        if (keycode == it->keycode && m_numLockMask == oldNumLock) {
            ++it;
            continue;
        }
        // Works from the old keycode and variants still stored in the entry, so it has to come
        // before they are overwritten.
        ungrab(*it);
        HotkeyGrabResult result = HotkeyGrabResult::Unavailable;
        if (keycode) {
            it->keycode = *keycode;
            result = grabFor(*keycode, it->mask) ? HotkeyGrabResult::Refused : grab(*it);
        }
        if (result == HotkeyGrabResult::Registered) {
            it->lockVariants = lockVariants();
            ++it;
            continue;
        }
        qCInfo(lcHotkeys) << "hot key" << it.key() << "lost after a keymap change";
        lost << std::pair{it.key(), result};
        it = m_grabs.erase(it);
    }
    xcb_flush(m_x11->connection);
    // Emitted after the loop, since a slot may register keys and change m_grabs.
    for (const auto& [id, result] : std::as_const(lost))
        emit registrationLost(id, result);
}

std::optional<quint32> X11GlobalHotkeyBackend::grabFor(quint8 keycode, quint16 state) const
{
    // Control, Alt and Num Lock give a state of 0x1c; masked with 0x4d this leaves 0x0c, which
    // equals the stored mask.
    const quint16 mods = state & kHotkeyModifierBits;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->mask == mods && it->keycode == keycode)
            return it.key();
    }
    return std::nullopt;
}

bool X11GlobalHotkeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client through SendEvent; it is cleared so
    // that the type can be compared.
    const quint8 type = event->response_type & ~0x80;
    if (type == m_xkbEvent) {
        // The XKB event's own type sits where a core event has its detail.
        const quint8 xkbType = event->pad0;
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY)
            keyboardChanged();
        return false;
    }
    switch (type) {
    case XCB_KEY_PRESS: {
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        const std::optional<quint32> id = grabFor(press->detail, press->state);
        if (!id)
            return false;
        // A held key repeats either as presses without releases between
        // them, or as release-press pairs that carry the same time.
        const bool repeat = m_down.contains(press->detail)
            || m_lastRelease.value(press->detail, XCB_CURRENT_TIME) == press->time;
        // Inserted for repeats too, because the release in a release-press pair has just removed
        // it. For example, a release and a press both at time 1500 are a repeat, while a press at
        // 1600 activates again.
        m_down.insert(press->detail);
        if (!repeat)
            emit activated(*id);
        // Keeps the press from Qt, repeats included.
        return true;
    }
    case XCB_KEY_RELEASE: {
        auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
        m_down.remove(release->detail);
        // Recorded for any key, since the press that follows needs this time to tell a repeat from
        // a new press.
        m_lastRelease.insert(release->detail, release->time);
        return false;
    }
    case XCB_MAPPING_NOTIFY: {
        auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
        // A pointer mapping concerns mouse buttons only and leaves the grabs as they are.
        if (mapping->request != XCB_MAPPING_POINTER)
            keyboardChanged();
        return false;
    }
    default:
        return false;
    }
}

} // namespace kestrum
