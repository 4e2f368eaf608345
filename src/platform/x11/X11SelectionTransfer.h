#pragma once

#include <QByteArray>
#include <QList>
#include <optional>
#include <xcb/xcb.h>

namespace kestrum {

// Fetches the content of an X selection from its owner, on a private
// connection with a window of its own, so every read asks the current owner
// (nothing is cached) and waits are bounded. Large values arrive in parts
// (INCR); a value beyond `maxBytes` is given up. Blocking; main thread only.
// Never use it on a selection this process owns: the answer would have to
// come from the thread that is waiting.
class X11SelectionTransfer {
public:
    X11SelectionTransfer();
    ~X11SelectionTransfer();
    X11SelectionTransfer(const X11SelectionTransfer&) = delete;
    X11SelectionTransfer& operator=(const X11SelectionTransfer&) = delete;

    bool isValid() const { return m_window != XCB_WINDOW_NONE; }

    static constexpr int replyTimeoutMs = 1000;
    static constexpr qsizetype maxBytes = 16 * 1024 * 1024;

    struct Value {
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray data;
    };
    // Asks the owner of `selection` for it in the form `target`; nothing when
    // there is no owner, the owner refuses or does not answer in time.
    std::optional<Value> convert(xcb_atom_t selection, xcb_atom_t target);
    // The forms the owner offers (its TARGETS).
    QList<xcb_atom_t> targets(xcb_atom_t selection);

    xcb_atom_t atom(const char* name);

private:
    xcb_generic_event_t* waitForEvent(quint8 type, int timeoutMs);
    std::optional<Value> readProperty(bool remove);
    std::optional<Value> readIncrementally();

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
};

} // namespace kestrum
