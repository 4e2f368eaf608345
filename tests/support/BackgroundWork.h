#pragma once

#include "core/async/BackgroundPool.h"

#include <QThreadPool>

namespace kestrum::test {

// Waits for the application's background work and for Qt's own pool (the
// painter's parts); false when either is still busy after `msecs`.
inline bool waitForBackgroundWork(int msecs = -1)
{
    const bool ours = backgroundPool()->waitForDone(msecs);
    return QThreadPool::globalInstance()->waitForDone(msecs) && ours;
}

} // namespace kestrum::test
