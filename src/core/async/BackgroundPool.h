#pragma once

#include <QThreadPool>
#include <utility>

namespace kestrum {

// The pool for the application's own background work (reads, index builds,
// copies, file work). Qt's raster painter splits large fills over
// QThreadPool::globalInstance() and the painting thread waits for the parts,
// so long work queued there would hold a paint until it ends.
// Waited for when the application object goes, and again at exit.
QThreadPool* backgroundPool();

// The pool for work the user is waiting on at this moment (a keystroke's
// search, a new sort order). It keeps the process's priority where the
// background pool's threads run below it (see main).
QThreadPool* interactivePool();

// Waits for the work on both pools above (each up to `msecs`; -1: for as
// long as it takes); false when either is still busy then.
bool waitForApplicationWork(int msecs = -1);

// Lets `held` go on the background pool: freeing a list of 100,000 rows, or
// an index of tens of megabytes in many blocks, holds a thread as long as
// copying it would.
template <typename T>
void releaseInBackground(T held)
{
    backgroundPool()->start([held = std::move(held)] {});
}

} // namespace kestrum
