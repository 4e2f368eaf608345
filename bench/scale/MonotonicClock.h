#pragma once

#include <QtGlobal>
#include <time.h>

namespace kestrum::bench {

// Nanoseconds of CLOCK_MONOTONIC: comparable across the harness's threads.
inline qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace kestrum::bench
