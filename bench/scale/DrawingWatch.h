#pragma once

#include <QByteArray>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <thread>
#include <xcb/xcb.h>

namespace kestrum::bench {

// When the application draws into one area of one of its windows, as the X
// server reports it (DAMAGE), read by a thread of its own over a connection
// of its own: the time is when the report arrived, not when the harness got
// round to it, and nothing is grabbed from the server while the application
// draws.
class DrawingWatch {
public:
    DrawingWatch(const QByteArray& display, uint32_t window, const QRect& area);
    ~DrawingWatch();
    DrawingWatch(const DrawingWatch&) = delete;
    DrawingWatch& operator=(const DrawingWatch&) = delete;

    bool ok() const { return m_ok; }
    // When the last report of drawing into the area arrived since the last
    // call, or 0 if none did.
    qint64 takeDrawnNs() { return m_drawnNs.exchange(0); }

private:
    void run();

    xcb_connection_t* m_c = nullptr;
    uint32_t m_damage = 0;
    uint8_t m_notify = 0;
    QRect m_area;
    bool m_ok = false;
    int m_wake = -1; // eventfd that stops the thread
    std::atomic<qint64> m_drawnNs{0};
    std::thread m_thread;
};

} // namespace kestrum::bench
