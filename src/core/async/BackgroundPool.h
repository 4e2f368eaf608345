#pragma once

class QThreadPool;

namespace kestrum {

// The pool for the application's own background work (reads, index builds,
// copies, file work). Qt's raster painter splits large fills over
// QThreadPool::globalInstance() and the painting thread waits for the parts,
// so long work queued there would hold a paint until it ends.
// Waited for when the application object goes, and again at exit.
QThreadPool* backgroundPool();

} // namespace kestrum
