#pragma once

#include <QtGlobal>

namespace kestrum {

// One application's window as the selection reader and the synthetic copy
// need it: the window, and the process behind it when known.
struct ApplicationWindow {
    quint64 windowId = 0;
    // 0 when unknown.
    qint64 processIdentifier = 0;
    // True when the window system vouches for the pid; a claimed pid is never
    // used to grant access.
    bool processIdentifierVerified = false;
};

} // namespace kestrum
