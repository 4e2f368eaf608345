#pragma once

namespace kestrum {

// Hands the heap that freed work left in glibc's arenas back to the system
// (malloc_trim). A trim walks every arena under its lock, the main thread's
// among them: on a large heap that holds any allocation there for tens to
// hundreds of milliseconds. While the user has a window in front of them,
// trims wait, and the last one asked runs once no window is shown.
// Safe from any thread.
class HeapTrim {
public:
    // Trims now on this thread, or marks a trim owed while held.
    static void trim();
    // Held while a window is shown. Releasing returns whether a trim is owed:
    // the caller runs it off the main thread.
    static bool setHeld(bool held);
    static bool held();
    // A module loaded at run time has its own copy of this class: its trims
    // go to the application's, and wait as they do.
    using Trim = void (*)();
    static void delegateTo(Trim trim);
};

} // namespace kestrum
