/*
 * Runs an X client on two threads that share one xcb connection: the test's thread sends requests
 * and waits for their replies, while serve() takes the events and passes them to handle().
 * Selection contents, the copy response and the recorded key presses cross between the threads
 * under m_mutex. Window ids, atoms and the keycode are set before the thread starts and only read
 * afterwards, so they need no lock. Content is stored before ownership of its selection is
 * claimed, and answer() later looks it up by selection atom. Destruction wakes the thread with a
 * private message, joins it and only then disconnects.
 */
#pragma once
// Another X client for the tests: its own connection, serviced on its own
// thread so it can answer selection requests while the test waits. It owns a
// mapped window with the WM_CLASS and _NET_WM_PID a test gives it, can take
// the keyboard focus and PRIMARY or CLIPBOARD, records the key presses its
// window receives, and copies to CLIPBOARD when it sees Ctrl+C (as an
// application with a selection would).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <X11/keysym.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace kestrum::test {

class FakeX11Client {
public:
    // `state` is the modifier and button mask from just before the press, so a modifier's own
    // press does not include itself.
    struct KeyPress {
        quint8 keycode;
        quint16 state;
    };
    struct Content {
        QByteArray text;
        bool secret = false;
    };

    FakeX11Client()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            throw std::runtime_error("no X display");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_text = atom("TEXT");
        m_textPlain = atom("text/plain;charset=utf-8");
        m_hint = atom("x-kde-passwordManagerHint");
        m_stop = atom("_KESTRUM_TEST_STOP");
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_c);
        xcb_keycode_t* c = xcb_key_symbols_get_keycode(symbols, XK_c);
        // Looked up once, so a later layout change leaves it as it is. 0 means no key has the
        // symbol, and matches no real press because X keycodes start at 8.
        m_keycodeC = c ? c[0] : 0;
        std::free(c);
        xcb_key_symbols_free(symbols);

        m_window = createWindow(m_root);
        // Must stay last: serve() uses the atoms, the window and the keycode without a lock.
        m_thread = std::thread([this] { serve(); });
    }

    ~FakeX11Client()
    {
        xcb_client_message_event_t stop{};
        stop.response_type = XCB_CLIENT_MESSAGE;
        stop.format = 32;
        stop.window = m_window;
        stop.type = m_stop;
        // The thread blocks in xcb_wait_for_event, so it needs an event to wake it. With an empty
        // event mask the server delivers this one to the client that created the window, which is
        // this one.
        xcb_send_event(m_c, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&stop));
        xcb_flush(m_c);
        // Join before disconnecting, as serve() uses the connection until it returns.
        m_thread.join();
        xcb_disconnect(m_c);
    }
    // The thread holds `this` and the destructor closes the connection, so a copy would break
    // both.
    FakeX11Client(const FakeX11Client&) = delete;
    FakeX11Client& operator=(const FakeX11Client&) = delete;

    xcb_window_t window() const { return m_window; }
    xcb_connection_t* connection() const { return m_c; }

    // Another window of the same client, inside the main one.
    xcb_window_t createChild() { return createWindow(m_window); }

    void setWindowClass(const QByteArray& instance, const QByteArray& windowClass)
    {
        // WM_CLASS is two strings, each ended by a null byte: "example-editor" and
        // "Example-editor" give 14 + 1 + 14 + 1 = 30 bytes.
        const QByteArray value = instance + '\0' + windowClass + '\0';
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            quint32(value.size()), value.constData());
        sync();
    }
    void setClaimedPid(quint32 pid)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        sync();
    }
    // What a window manager does for the window in front.
    void makeActive()
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                            &m_window);
        sync();
    }
    void focus(xcb_window_t window = XCB_WINDOW_NONE)
    {
        // Without an argument the main window gets the focus. X refuses the focus to a window that
        // is not viewable, which is why createWindow() maps each one.
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window ? window : m_window, XCB_CURRENT_TIME);
        sync();
    }

    // `owner` can be a child window; the content is still stored per selection, not per owner.
    void ownPrimary(const QByteArray& text, bool secret = false, xcb_window_t owner = XCB_WINDOW_NONE)
    {
        own(XCB_ATOM_PRIMARY, {text, secret}, owner);
    }
    void ownClipboard(const QByteArray& text, bool secret = false) { own(m_clipboard, {text, secret}); }
    // What goes to CLIPBOARD when the window sees Ctrl+C (or Ctrl+Shift+C).
    void setCopyResponse(const QByteArray& text, bool secret = false)
    {
        std::lock_guard lock(m_mutex);
        m_copyResponse = Content{text, secret};
    }

    // Returns a copy taken under the lock. Presses are recorded by the other thread, so a test has
    // to wait for them: sync() does not show that serve() has handled an event.
    QList<KeyPress> keyPresses() const
    {
        std::lock_guard lock(m_mutex);
        return m_keyPresses;
    }
    quint8 keycodeC() const { return m_keycodeC; }

    xcb_atom_t atom(const char* name)
    {
        auto cookie = xcb_intern_atom(m_c, 0, quint16(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_c, cookie, nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    // The server handles a connection's requests in order, so this reply means it has processed
    // all the earlier ones and other clients can see their effect.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_window_t createWindow(xcb_window_t parent)
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        // Selection events and client messages arrive without being selected in this mask.
        const quint32 events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent, 10, 10, 200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(m_c, w);
        sync();
        return w;
    }

    void own(xcb_atom_t selection, Content content, xcb_window_t owner = XCB_WINDOW_NONE)
    {
        {
            std::lock_guard lock(m_mutex);
            // Stored before the claim: a request can come in as soon as the server knows the new
            // owner, and answer() would refuse it if the content were not there yet.
            m_selections.insert(selection, content);
        }
        xcb_set_selection_owner(m_c, owner ? owner : m_window, selection, XCB_CURRENT_TIME);
        sync();
    }

    void serve()
    {
        // A null event means the connection has failed, which also ends the thread.
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_c)) {
            const bool stop = handle(event);
            std::free(event);
            if (stop)
                return;
        }
    }

    bool handle(xcb_generic_event_t* event)
    {
        // The top bit marks events sent with SendEvent. The stop message arrives as 33 + 128 = 161
        // and has to match as 33.
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE:
            return reinterpret_cast<xcb_client_message_event_t*>(event)->type == m_stop;
        case XCB_KEY_PRESS: {
            auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
            std::optional<Content> copy;
            {
                std::lock_guard lock(m_mutex);
                m_keyPresses.append({press->detail, press->state});
                // Only the Control bit is tested, so Ctrl+Shift+C (state 4 + 1 = 5) counts too, as
                // does Ctrl+C with a lock on. Without a copy response the press is only recorded.
                if (press->detail == m_keycodeC && (press->state & XCB_MOD_MASK_CONTROL))
                    copy = m_copyResponse;
            }
            if (copy) {
                {
                    std::lock_guard lock(m_mutex);
                    m_selections.insert(m_clipboard, *copy);
                }
                xcb_set_selection_owner(m_c, m_window, m_clipboard, XCB_CURRENT_TIME);
                // Sends the claim before the thread goes back to waiting for events.
                xcb_flush(m_c);
            }
            return false;
        }
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            return false;
        case XCB_SELECTION_CLEAR: {
            std::lock_guard lock(m_mutex);
            // Another client has taken the selection, so its old content is dropped.
            m_selections.remove(reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection);
            return false;
        }
        default:
            return false;
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        // Older clients may leave the property empty; the convention is to use the target's atom
        // instead.
        xcb_atom_t property = request.property ? request.property : request.target;
        std::optional<Content> content;
        {
            std::lock_guard lock(m_mutex);
            if (m_selections.contains(request.selection))
                content = m_selections.value(request.selection);
        }
        const bool isText = request.target == m_utf8 || request.target == XCB_ATOM_STRING
            || request.target == m_text || request.target == m_textPlain;
        if (!content) {
            property = XCB_ATOM_NONE;
        } else if (request.target == m_targets) {
            QList<xcb_atom_t> targets{m_targets, m_utf8, XCB_ATOM_STRING, m_text, m_textPlain};
            // A secret lists six targets instead of five. For other content the hint is neither
            // listed nor answered.
            if (content->secret)
                targets << m_hint;
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                quint32(targets.size()), targets.constData());
        } else if (isText) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                quint32(content->text.size()), content->text.constData());
        } else if (request.target == m_hint && content->secret) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, m_hint, 8, 6, "secret");
        } else {
            property = XCB_ATOM_NONE;
        }
        // Sent after the property is written, since the requestor reads it on this notice. A
        // property of none tells it that the request was refused.
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(m_c);
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard, m_targets, m_utf8, m_text, m_textPlain, m_hint, m_stop;
    quint8 m_keycodeC = 0;
    std::thread m_thread;
    // Guards the three members below.
    mutable std::mutex m_mutex;
    QHash<xcb_atom_t, Content> m_selections;
    std::optional<Content> m_copyResponse;
    QList<KeyPress> m_keyPresses;
};

} // namespace kestrum::test
