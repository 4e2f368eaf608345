#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrum {

// Lets go of data that is cheap to load again once it has not been used for
// a while (or does other work that waits for calls to pause): `release`
// runs on a thread of its own once `quiet` has passed since the last use,
// and again after the next quiet spell that follows a use. Nothing runs
// before the first use. A use is a moment (noteUse()) or a span (a Use held
// while a call runs): no release comes while a span lasts, and the quiet
// time counts from its end. The destructor stops the thread without
// releasing; declare the member after what `release` touches, so that it
// goes first. Safe from any thread.
class IdleRelease {
public:
    IdleRelease(std::chrono::milliseconds quiet, std::function<void()> release);
    ~IdleRelease();
    IdleRelease(const IdleRelease&) = delete;
    IdleRelease& operator=(const IdleRelease&) = delete;

    void noteUse();
    // As if the last use had been the quiet time ago: `release` runs at
    // once, unless a span runs or a use comes first.
    void releaseSoon();

    // A use from construction to destruction.
    class [[nodiscard]] Use {
    public:
        explicit Use(IdleRelease& idle);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        IdleRelease& m_idle;
    };

private:
    void beginUse();
    void endUse();
    // Called with m_mutex held.
    void arm(std::chrono::steady_clock::time_point lastUse);
    void run();

    const std::chrono::milliseconds m_quiet;
    const std::function<void()> m_release;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_lastUse;
    bool m_usedSinceRelease = false;
    int m_running = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace kestrum
