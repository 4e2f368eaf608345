#pragma once

namespace kestrum {

// Tesseract's LSTM opens an OpenMP region at every time step of every line.
// Even with one thread per team, libgomp makes and ends a team for each one
// and ends it with a futex wake-up, a system call: measured, a fifth of the
// processor time of a reading. This points Tesseract's calls into the
// OpenMP runtime at functions that run the region on the calling thread at
// once. Nothing else in the process is touched.
namespace InlineOpenMp {

// Redirects the loaded Tesseract library's OpenMP entry points, once per
// process; later calls return at once. The number of entry points
// redirected (0 when Tesseract is not loaded or was built without OpenMP).
int install();

// The replacements, callable directly for tests: the regions run each
// section exactly once, in order, on the calling thread.
void parallel(void (*body)(void*), void* data, unsigned threads, unsigned flags);
void parallelSections(void (*body)(void*), void* data, unsigned threads, unsigned count, unsigned flags);
unsigned sectionsNext();
void sectionsEndNoWait();

} // namespace InlineOpenMp

} // namespace kestrum
