#pragma once

#include <QElapsedTimer>
#include <chrono>

namespace kestrum {

// Paces how a long background job tells of what it wrote: every change told
// makes the open windows read the whole library again, so its batches'
// writes are told at most once per interval, and at the job's end.
class AnnouncePacer {
public:
    static constexpr std::chrono::milliseconds kInterval{5000};

    void setInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    // The job begins: the first interval counts from here.
    void start() { m_sinceTold.start(); }
    // Whether writes not told of yet are told now: at the job's end (`last`)
    // or once the interval has passed since they were last told of. Counts
    // the next interval from now when they are.
    bool due(bool last)
    {
        if (!last && m_sinceTold.elapsed() < m_interval.count())
            return false;
        m_sinceTold.start();
        return true;
    }

private:
    std::chrono::milliseconds m_interval = kInterval;
    QElapsedTimer m_sinceTold;
};

} // namespace kestrum
