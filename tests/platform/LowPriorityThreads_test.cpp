#include "platform/LowPriorityThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

using namespace kestrum;

namespace {

constexpr int kNiceness = 10;

// The nice values of the threads that ran `tasks` tasks started one after
// the other, each held until all of them have started (so each is on a
// thread of its own while the pool has threads to give).
std::vector<int> nicenessOfConcurrentTasks(QThreadPool& pool, int tasks)
{
    struct Shared {
        QSemaphore started;
        QSemaphore release;
        std::mutex mutex;
        std::vector<int> seen;
    };
    const auto shared = std::make_shared<Shared>();
    for (int i = 0; i < tasks; ++i) {
        pool.start([shared] {
            {
                std::lock_guard lock(shared->mutex);
                shared->seen.push_back(LowPriorityThreads::currentNiceness());
            }
            shared->started.release();
            shared->release.tryAcquire(1, 20000);
        });
    }
    const int atOnce = std::min(tasks, pool.maxThreadCount());
    shared->started.acquire(atOnce);
    shared->release.release(tasks);
    shared->started.acquire(tasks - atOnce);
    std::lock_guard lock(shared->mutex);
    return shared->seen;
}

class LowPriorityThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A process already nicer than the value cannot be made less nice.
        if (LowPriorityThreads::currentNiceness() > kNiceness)
            GTEST_SKIP() << "the test runs at a nice value above " << kNiceness;
    }
};

TEST_F(LowPriorityThreadsTest, EveryThreadOfTheFilledPoolRunsAtTheNiceValue)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const int callerBefore = LowPriorityThreads::currentNiceness();

    EXPECT_EQ(LowPriorityThreads::fill(pool, kNiceness), 4);

    // All four threads at once, then more tasks than threads: no thread the
    // pool makes or keeps later runs at the caller's value.
    const std::vector<int> seen = nicenessOfConcurrentTasks(pool, 4);
    ASSERT_EQ(seen.size(), 4u);
    for (int value : seen)
        EXPECT_EQ(value, kNiceness);
    for (int value : nicenessOfConcurrentTasks(pool, 9))
        EXPECT_EQ(value, kNiceness);
    // The caller keeps its own priority.
    EXPECT_EQ(LowPriorityThreads::currentNiceness(), callerBefore);
}

TEST_F(LowPriorityThreadsTest, AnUnfilledPoolRunsAtTheCallersValue)
{
    // The contrast the test above relies on: threads copy their maker's value.
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    for (int value : nicenessOfConcurrentTasks(pool, 2))
        EXPECT_EQ(value, LowPriorityThreads::currentNiceness());
}

} // namespace
