#pragma once

class QWidget;

namespace kestrum {

// A window's first paint writes its whole backing store, and every page of
// a fresh store costs a fault on the painting thread (about 10 ms per MB on
// some virtual machines, 30-40 ms for the library window). start() sizes the
// store as soon as the window exists and maps its pages on a worker, so the
// first paint, which waits for the window manager's map, finds them ready.
class BackingStoreWarmup {
public:
    // `window` is a shown top-level window; anything else is left alone.
    static void start(QWidget* window);
};

} // namespace kestrum
