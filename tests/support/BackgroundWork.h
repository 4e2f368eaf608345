#pragma once

#include "core/async/BackgroundPool.h"

#include <QThreadPool>

namespace kestrum::test {

// Waits for the application's background and interactive work and for Qt's
// own pool (the painter's parts); false when any is still busy after `msecs`.
inline bool waitForBackgroundWork(int msecs = -1)
{
    const bool ours = waitForApplicationWork(msecs);
    return QThreadPool::globalInstance()->waitForDone(msecs) && ours;
}

} // namespace kestrum::test
