#pragma once

#include <QByteArray>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

namespace kestrum::bench {

// Reads a window's pixels through a shared memory segment (MIT-SHM): the
// X server copies them into memory both sides see instead of writing them
// down the socket. The harness reads the whole screen every 15 ms while it
// waits for the application to settle; through the socket that is 4 MB a
// read that the single-threaded server spends its time on, and every round
// trip of the measured application waits behind it.
class SharedGrab {
public:
    // Nothing is made before the first read.
    explicit SharedGrab(xcb_connection_t* c) : m_c(c) {}
    ~SharedGrab();
    SharedGrab(const SharedGrab&) = delete;
    SharedGrab& operator=(const SharedGrab&) = delete;

    // The 32-bit pixels of `area` (window coordinates), or nothing when the
    // server has no shared memory for this client (the caller reads through
    // the socket then) or the read failed.
    std::optional<QByteArray> read(uint32_t window, const QRect& area);

private:
    bool ensure(std::size_t bytes);
    void release();

    xcb_connection_t* m_c;
    bool m_unavailable = false;
    uint32_t m_segment = 0;
    void* m_memory = nullptr;
    std::size_t m_size = 0;
};

} // namespace kestrum::bench
