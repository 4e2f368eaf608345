#pragma once

#include "platform/ApplicationWindow.h"

#include <functional>

namespace kestrum {

enum class SyntheticCopyResult {
    // The copy keystroke was delivered to the target's focused window.
    Sent,
    // The keyboard focus is not in the target's client: nothing was sent.
    FocusElsewhere,
    // The user kept keys pressed too long; sending now would combine them
    // with the copy keystroke, so nothing was sent.
    KeysHeld,
    // The target has no safe copy keystroke (a terminal whose Ctrl+C
    // interrupts): nothing was sent; its selection is in PRIMARY.
    NotSupported,
    // No way to synthesise key presses here (no X11, no XTEST).
    Unavailable,
};

// Makes the frontmost application copy its selection by a synthetic key press.
// Main thread only.
class SyntheticCopy {
public:
    using Completion = std::function<void(SyntheticCopyResult)>;

    virtual ~SyntheticCopy();

    // Whether synthetic key presses can be made at all on this display.
    virtual bool isAvailable() const = 0;

    // Waits (briefly) until the user has released every key, checks that the
    // keyboard focus is in `target`'s client, then sends the copy keystroke.
    // `done` runs exactly once on the main thread, possibly before this
    // returns; it never runs after the object is destroyed.
    virtual void sendCopy(const ApplicationWindow& target, Completion done) = 0;
};

} // namespace kestrum
