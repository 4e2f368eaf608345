#pragma once

#include <QFuture>
#include <QSize>
#include <QtGlobal>
#include <functional>

namespace kestrum {

// A window's image memory is shared with the display server, which maps it
// for itself. Its first read of each page is as slow as the application's
// first write on some virtual machines (tens of microseconds a page, 10-20
// ms for a large window), in the one thread that serves every client: the
// window's first flush held the server, the window manager and the
// application's next paint that long. An implementation makes the memory
// and has the server read it in small parts from a worker, before the
// window's first flush and between other clients' requests.
class WindowImagePrefetch {
public:
    virtual ~WindowImagePrefetch() = default;

    // `make` makes the image memory of the native window `window` (main
    // thread) and returns its size in device pixels, empty if it made none.
    // The future tells whether the server read all of it; nothing waits
    // for it, and a window resized or closed meanwhile only ends it early.
    virtual QFuture<bool> makeAndPrefetch(const std::function<QSize()>& make, quintptr window) = 0;
};

} // namespace kestrum
