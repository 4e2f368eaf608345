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

void IdleRelease::noteUse()
{
    {
        std::lock_guard lock(m_mutex);
        m_lastUse = std::chrono::steady_clock::now();
        m_usedSinceRelease = true;
        if (m_stopping)
            return;
        // Started by the first use: most runs never load what it releases.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

void IdleRelease::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_usedSinceRelease) {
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
        // out shared data or serialise calls) and arms the next release.
        lock.unlock();
        m_release();
        lock.lock();
    }
}

} // namespace kestrum
