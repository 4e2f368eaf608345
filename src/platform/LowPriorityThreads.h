#pragma once

class QThreadPool;

namespace kestrum {

// Gives a pool all its threads at one nice value. A thread takes the nice
// value of the thread that makes it, so the pool's threads, as many as it
// may have, are made at once from a thread of that value, and they never
// expire. At a value above the process's, long background work (reading
// 100,000 rows, building indexes) no longer keeps the window's thread or
// the X server waiting for a processor; at the process's own value, no
// thread of the pool is ever made later by a thread of lower priority.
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
