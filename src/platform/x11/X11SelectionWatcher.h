#pragma once

#include <QByteArray>
#include <xcb/xcb.h>

namespace kestrum {

// Counts the changes of one selection's owner (XFixes) on a private
// connection. The count is exact when asked: the server is asked first, so
// every change it made before the question is counted, whether or not Qt has
// seen it yet. Main thread only.
class X11SelectionWatcher {
public:
    explicit X11SelectionWatcher(const QByteArray& selectionName);
    ~X11SelectionWatcher();
    X11SelectionWatcher(const X11SelectionWatcher&) = delete;
    X11SelectionWatcher& operator=(const X11SelectionWatcher&) = delete;

    // False without XFixes or without a display.
    bool isValid() const { return m_valid; }
    quint64 changeCount();

private:
    xcb_connection_t* m_c = nullptr;
    quint8 m_notifyEvent = 0;
    quint64 m_count = 0;
    bool m_valid = false;
};

} // namespace kestrum
