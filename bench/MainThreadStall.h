#pragma once

// The main thread's longest stall while an operation runs: a 1 ms timer
// ticks on it, the stall is the largest gap between ticks less the 1 ms,
// and the busy figure the most processor time it spent between two ticks.

#include "ThreadCpu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace kestrum::bench {

struct Measured {
    double totalMs = 0;
    double longestStallMs = 0;
    double longestCpuMs = 0;
    double cpuMs = 0;
    bool ok = false;
};

// Runs `start`, then the event loop until `done`; one more turn after it, so
// what the change scheduled is counted too.
inline Measured measureStall(const std::function<bool()>& start, const std::function<bool()>& done)
{
    Measured m;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setInterval(1);
    qint64 last = 0;
    double lastCpu = threadCpuMs();
    const double firstCpu = lastCpu;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        m.longestStallMs = std::max(m.longestStallMs, double(now - last) / 1e6 - 1.0);
        m.longestCpuMs = std::max(m.longestCpuMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    QObject::connect(&ticker, &QTimer::timeout, tick);
    clock.start();
    ticker.start();
    m.ok = start();
    tick(); // the call itself holds the main thread too
    while (m.ok && !done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    tick();
    m.totalMs = double(clock.nsecsElapsed()) / 1e6;
    m.cpuMs = threadCpuMs() - firstCpu;
    return m;
}

} // namespace kestrum::bench
