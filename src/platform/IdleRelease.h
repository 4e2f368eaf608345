#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrum {

// Lets go of data that is cheap to load again once it has not been used for
// a while: `release` runs on a thread of its own once `quiet` has passed
// since the last noteUse(), and again after the next quiet spell that
// follows a use. Nothing runs before the first use. The destructor stops
// the thread without releasing; declare the member after what `release`
// touches, so that it goes first. Safe from any thread.
class IdleRelease {
public:
    IdleRelease(std::chrono::milliseconds quiet, std::function<void()> release);
    ~IdleRelease();
    IdleRelease(const IdleRelease&) = delete;
    IdleRelease& operator=(const IdleRelease&) = delete;

    void noteUse();

private:
    void run();

    const std::chrono::milliseconds m_quiet;
    const std::function<void()> m_release;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_lastUse;
    bool m_usedSinceRelease = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kestrum
