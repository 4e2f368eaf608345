#pragma once
// Drives the keyboard of the test X server through XTest on a connection of
// its own, as a user at the keyboard would.

#include <QByteArray>
#include <QList>
#include <X11/keysym.h>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace kestrum::test {

class X11TestKeyboard {
public:
    X11TestKeyboard()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            throw std::runtime_error("no X display");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_c);
    }
    ~X11TestKeyboard()
    {
        releaseAll();
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }
    X11TestKeyboard(const X11TestKeyboard&) = delete;
    X11TestKeyboard& operator=(const X11TestKeyboard&) = delete;

    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    quint8 keycode(quint32 keysym) const
    {
        xcb_keycode_t* found = xcb_key_symbols_get_keycode(m_symbols, keysym);
        if (!found)
            return 0;
        const quint8 k = found[0] == XCB_NO_SYMBOL ? 0 : found[0];
        std::free(found);
        return k;
    }

    void press(quint32 keysym) { fake(XCB_KEY_PRESS, keycode(keysym)); }
    void release(quint32 keysym) { fake(XCB_KEY_RELEASE, keycode(keysym)); }

    // Presses the modifiers, taps the key, lets go in reverse order.
    void tap(quint32 keysym, std::initializer_list<quint32> modifiers = {})
    {
        for (quint32 m : modifiers)
            press(m);
        press(keysym);
        release(keysym);
        QList<quint32> reversed(modifiers.begin(), modifiers.end());
        for (auto it = reversed.crbegin(); it != reversed.crend(); ++it)
            release(*it);
    }

    // The same for a key given by keycode, whatever symbol the layout puts on it.
    void tapKeycode(quint8 key, std::initializer_list<quint32> modifiers = {})
    {
        for (quint32 m : modifiers)
            press(m);
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
        QList<quint32> reversed(modifiers.begin(), modifiers.end());
        for (auto it = reversed.crbegin(); it != reversed.crend(); ++it)
            release(*it);
    }

    // Lets go of every key that is down.
    void releaseAll()
    {
        xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(m_c, xcb_query_keymap(m_c), nullptr);
        if (!reply)
            return;
        for (int byte = 0; byte < 32; ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                if (reply->keys[byte] & (1 << bit))
                    fake(XCB_KEY_RELEASE, quint8(byte * 8 + bit));
            }
        }
        std::free(reply);
    }

    // The state of the lock modifiers as the server has them.
    quint16 modifierState()
    {
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, m_root), nullptr);
        const quint16 mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }

    void focusPointerRoot()
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        sync();
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    // The server's clock now: the time stamp of an empty property change on
    // a window of this connection (the only events it asks for).
    xcb_timestamp_t serverTime()
    {
        if (m_clock == XCB_WINDOW_NONE) {
            m_clock = xcb_generate_id(m_c);
            const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(m_c, 0, m_clock, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                              XCB_CW_EVENT_MASK, &events);
        }
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_c);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
            const bool property = (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
            if (property)
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (property)
                break;
        }
        return time;
    }

private:
    void fake(quint8 type, quint8 keycode)
    {
        if (!keycode)
            throw std::runtime_error("key not on the test keyboard");
        xcb_test_fake_input(m_c, type, keycode, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_clock = XCB_WINDOW_NONE;
    xcb_key_symbols_t* m_symbols = nullptr;
};

} // namespace kestrum::test
