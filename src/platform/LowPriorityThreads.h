#pragma once

class QThreadPool;

namespace kestrum {

// Gives a pool threads that yield the processor to the rest of the process.
// A thread takes the nice value of the thread that makes it, so the pool's
// threads, as many as it may have, are made from a thread of that value, and
// they never expire. Long background work (reading 100,000 rows, building
// indexes) then no longer keeps the window's thread or the X server waiting
// for a processor.
class LowPriorityThreads {
public:
    // Call before the pool runs anything: threads it already has keep their
    // priority. Returns the number of threads made at `niceness`, 0 where the
    // system has no per-thread nice value.
    static int fill(QThreadPool& pool, int niceness);
    // The calling thread's nice value, or 0 where unknown.
    static int currentNiceness();
};

} // namespace kestrum
