#include "IdleRelease.h"

namespace kestrum {

IdleRelease::IdleRelease(std::chrono::milliseconds quiet, std::function<void()> release)
    : m_quiet(quiet)
    , m_release(std::move(release))
{
}

IdleRelease::~IdleRelease()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void IdleRelease::arm(std::chrono::steady_clock::time_point lastUse)
{
    m_lastUse = lastUse;
    m_usedSinceRelease = true;
    // Started by the first use: most runs never load what it releases.
    if (!m_stopping && !m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void IdleRelease::noteUse()
{
    {
        std::lock_guard lock(m_mutex);
        arm(std::chrono::steady_clock::now());
    }
    m_wake.notify_all();
}

void IdleRelease::releaseSoon()
{
    {
        std::lock_guard lock(m_mutex);
        arm(std::chrono::steady_clock::now() - m_quiet);
    }
    m_wake.notify_all();
}

void IdleRelease::beginUse()
{
    std::lock_guard lock(m_mutex);
    ++m_running;
    arm(std::chrono::steady_clock::now());
}

void IdleRelease::endUse()
{
    {
        std::lock_guard lock(m_mutex);
        --m_running;
        m_lastUse = std::chrono::steady_clock::now();
    }
    m_wake.notify_all();
}

void IdleRelease::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // A call longer than the quiet time must not lose what it uses midway.
        if (!m_usedSinceRelease || m_running > 0) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_lastUse + m_quiet;
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        m_usedSinceRelease = false;
        // A use that comes meanwhile keeps what it took (the owners hand
        // out shared data, serialise calls or hold a Use) and arms the next
        // release.
        lock.unlock();
        m_release();
        lock.lock();
    }
}

IdleRelease::Use::Use(IdleRelease& idle)
    : m_idle(idle)
{
    m_idle.beginUse();
}

IdleRelease::Use::~Use()
{
    m_idle.endUse();
}

} // namespace kestrum
