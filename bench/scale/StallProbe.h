#pragma once

#include <QByteArray>
#include <QHash>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <xcb/xcb.h>

namespace kestrum::bench {

// Measures how long the application's main thread is kept from its events:
// a thread of its own sends a _NET_WM_PING client message to one of the
// application's windows every 5 ms over a connection of its own. Qt answers
// a ping from the main thread (it sends the message back to the root
// window's structure listeners), so the time to the answer is the wait of the main thread's event
// loop at that moment.
class StallProbe {
public:
    explicit StallProbe(const QByteArray& display);
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    bool ok() const { return m_ok; }
    // The window to ping; 0 stops pinging (pings in flight are forgotten).
    void setTarget(uint32_t window);

    // Starts a step: forgets the longest wait seen so far.
    void beginStep();
    // The longest wait since beginStep(): answered pings, and pings still
    // unanswered by their age now. Negative when no ping was sent.
    double longestMs();
    // When the ping of that longest wait was sent, ms after beginStep().
    double longestSentMs();
    int answered();
    // A second, shorter measure inside a step (the step's is kept).
    void beginWindow();
    double windowLongestMs();

private:
    void run();
    // `longest`, or the age of the oldest unanswered ping if greater. Under m_mutex.
    double withUnanswered(double longest) const;
    // When the oldest ping still unanswered was sent, 0 if none is. Under m_mutex.
    qint64 oldestUnansweredNs() const;

    xcb_connection_t* m_c = nullptr;
    uint32_t m_root = 0;
    uint32_t m_protocols = 0;
    uint32_t m_ping = 0;
    bool m_ok = false;
    std::atomic<uint32_t> m_target{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    QHash<uint32_t, qint64> m_pending; // serial -> sent (ns)
    uint32_t m_serial = 0;
    double m_longestMs = -1;
    qint64 m_stepNs = 0;
    qint64 m_longestSentNs = 0;
    double m_windowLongestMs = -1;
    int m_answered = 0;
    uint32_t m_generation = 0;
    std::thread m_thread;
};

} // namespace kestrum::bench
