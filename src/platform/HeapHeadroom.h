#pragma once

#include <QFuture>
#include <cstddef>

namespace kestrum {

// Memory the heap grows into costs at its first touch: a page fault, and
// where the hypervisor fills its own tables, a second trap at the first
// access through the address, tens of microseconds a page. A window's first
// build grows the main thread's heap by megabytes, inside the turns that
// show it. reserve() grows the calling thread's heap by about `bytes` at
// once, in blocks it frees again for what follows, and has a worker map and
// read those pages while the caller goes on. The worker writes nothing. One
// block stays in use above the others until the next reserve, so that the
// allocator does not hand the freed space back to the system meanwhile.
// Only pages of glibc's heap (below the program break) are touched;
// elsewhere this frees what it took and does nothing else. Main thread only.
class HeapHeadroom {
public:
    // The worker's end, for tests; the caller need not wait for it.
    static QFuture<void> reserve(std::size_t bytes);
};

} // namespace kestrum
