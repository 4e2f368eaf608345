/*
 * Sends a copy keystroke in two stages. sendCopy hands over to waitForRelease, which rechecks the
 * keyboard from a timer so the event loop keeps running; once no key is down, send picks the
 * keystroke, checks the focus and injects the events. The outcome goes to the completion, which
 * may run before sendCopy returns, for instance when XTest is absent or no key is held.
 */
#include "X11SyntheticCopy.h"

#include "platform/x11/TerminalEmulators.h"
#include "platform/x11/X11Keycodes.h"
#include "platform/x11/X11WindowProperties.h"

#include <QTimer>
#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace kestrum {

X11SyntheticCopy::X11SyntheticCopy(QObject* parent)
    : QObject(parent)
    , m_x11(X11Connection::fromApplication())
{
    if (!m_x11)
        return;
    m_identity = std::make_unique<X11ClientIdentity>(m_x11->connection);
    m_symbols = xcb_key_symbols_alloc(m_x11->connection);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_x11->connection, &xcb_test_id);
    m_available = ext && ext->present;
}

X11SyntheticCopy::~X11SyntheticCopy()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

void X11SyntheticCopy::sendCopy(const ApplicationWindow& target, Completion done)
{
    if (!m_available) {
        done(SyntheticCopyResult::Unavailable);
        return;
    }
    QElapsedTimer waited;
    waited.start();
    waitForRelease(target, std::move(done), waited);
}

void X11SyntheticCopy::waitForRelease(const ApplicationWindow& target, Completion done, QElapsedTimer waited)
{
    // Tested before the timeout, so a release noticed on the last poll still sends the copy.
    if (!anyKeyDown()) {
        done(send(target));
        return;
    }
    if (waited.elapsed() >= keyReleaseTimeoutMs) {
        done(SyntheticCopyResult::KeysHeld);
        return;
    }
    // The timer belongs to this object: destroyed, it calls nothing.
    QTimer::singleShot(keyPollIntervalMs, this, [this, target, done = std::move(done), waited]() mutable {
        waitForRelease(target, std::move(done), waited);
    });
}

bool X11SyntheticCopy::anyKeyDown() const
{
    xcb_connection_t* c = m_x11->connection;
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!reply)
        return false;
    bool down = false;
    // The reply is a bitmap with one bit per keycode, 32 bytes for 256 keys, so a nonzero byte
    // means that some key is down, modifiers included.
    for (const quint8 byte : reply->keys)
        down = down || byte != 0;
    std::free(reply);
    return down;
}

bool X11SyntheticCopy::focusIsIn(const ApplicationWindow& target) const
{
    xcb_connection_t* c = m_x11->connection;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply)
        return false;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    // None, PointerRoot and the root window do not identify a client, so they cannot match the
    // target.
    if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == m_x11->root)
        return false;
    if (m_identity->sameClient(focus, xcb_window_t(target.windowId)))
        return true;
    // The focus may belong to another connection of the same program; the process comparison
    // counts only with a verified pid.
    if (!target.processIdentifierVerified || target.processIdentifier <= 0)
        return false;
    return m_identity->processOf(focus) == target.processIdentifier;
}

void X11SyntheticCopy::fakeKey(quint8 keycode, bool press)
{
    // XTest takes the time field as a delay, and XCB_CURRENT_TIME is 0, so the event is due at
    // once. It is only queued here; send flushes.
    xcb_test_fake_input(m_x11->connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
                        XCB_WINDOW_NONE, 0, 0, 0);
}

SyntheticCopyResult X11SyntheticCopy::send(const ApplicationWindow& target)
{
    xcb_connection_t* c = m_x11->connection;
    const auto cls = X11WindowProperties::windowClass(c, xcb_window_t(target.windowId));
    const TerminalEmulators::CopyKeystroke keystroke = TerminalEmulators::copyKeystroke(
        QString::fromUtf8(cls.instance), QString::fromUtf8(cls.windowClass));
    if (keystroke == TerminalEmulators::CopyKeystroke::none)
        return SyntheticCopyResult::NotSupported;
    if (!focusIsIn(target))
        return SyntheticCopyResult::FocusElsewhere;

    // Keycodes are resolved before the first press, so a missing key ends the attempt with nothing
    // left down. Shift matters only for the terminal keystroke.
    const quint8 control = keycodeOfKeysym(m_symbols, XK_Control_L);
    const quint8 shift = keycodeOfKeysym(m_symbols, XK_Shift_L);
    const quint8 letter = keycodeOfKeysym(m_symbols, XK_c);
    const bool withShift = keystroke == TerminalEmulators::CopyKeystroke::controlShiftC;
    if (!control || !letter || (withShift && !shift))
        return SyntheticCopyResult::Unavailable;

    // Modifiers go down before the letter and come up after it in reverse order, so the letter is
    // seen with them held: four events for Ctrl+C, six with Shift.
    fakeKey(control, true);
    if (withShift)
        fakeKey(shift, true);
    fakeKey(letter, true);
    fakeKey(letter, false);
    if (withShift)
        fakeKey(shift, false);
    fakeKey(control, false);
    xcb_flush(c);
    // Sent means the events were handed to the connection, not that the target has copied
    // anything.
    return SyntheticCopyResult::Sent;
}

} // namespace kestrum
