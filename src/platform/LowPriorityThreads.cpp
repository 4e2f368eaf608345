#include "LowPriorityThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <cerrno>
#include <memory>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace kestrum {

int LowPriorityThreads::fill(QThreadPool& pool, int niceness)
{
#ifdef __linux__
    pool.setExpiryTimeout(-1);
    const int count = pool.maxThreadCount();
    struct Gate {
        QSemaphore started;
        QSemaphore release;
    };
    // Shared with the tasks: the last one to return lets it go.
    const auto gate = std::make_shared<Gate>();
    bool niced = false;
    std::thread maker([&] {
        // On Linux the nice value belongs to the thread, and a new thread copies its maker's.
        niced = setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), niceness) == 0;
        if (!niced)
            return;
        // Each task holds its thread until all have started: the pool has to
        // make a thread for each, here.
        for (int i = 0; i < count; ++i) {
            pool.start([gate] {
                gate->started.release();
                gate->release.acquire();
            });
        }
        gate->started.acquire(count);
    });
    maker.join();
    gate->release.release(count);
    return niced ? count : 0;
#else
    Q_UNUSED(pool);
    Q_UNUSED(niceness);
    return 0;
#endif
}

int LowPriorityThreads::currentNiceness()
{
#ifdef __linux__
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)));
    return errno == 0 ? value : 0;
#else
    return 0;
#endif
}

} // namespace kestrum
