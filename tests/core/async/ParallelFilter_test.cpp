#include "core/async/BackgroundPool.h"
#include "core/async/ParallelFilter.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <utility>

using namespace kestrum;

namespace {

QList<qsizetype> upTo(qsizetype n)
{
    QList<qsizetype> items(n);
    std::iota(items.begin(), items.end(), qsizetype(0));
    return items;
}

QList<qsizetype> keptOneByOne(const QList<qsizetype>& items, qsizetype every)
{
    QList<qsizetype> kept;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(kept),
                 [every](qsizetype i) { return i % every == 0; });
    return kept;
}

} // namespace

TEST(ParallelFilterTest, KeepsWhatOneLoopKeepsInTheSameOrder)
{
    struct Case {
        qsizetype count;
        qsizetype part;
        qsizetype every;
    };
    // Empty, one part, part boundaries, many parts, keep all, keep none.
    const Case cases[] = {{0, 7, 2},          {1, 7, 1},          {6, 7, 2},
                          {7, 7, 3},          {8, 7, 2},          {73, 7, 3},
                          {70'003, 1'000, 7}, {50'000, 4'096, 1}, {50'000, 4'096, 100'000}};
    for (const Case& c : cases) {
        // Reversed, so order by value and order of the list differ.
        QList<qsizetype> items = upTo(c.count);
        std::reverse(items.begin(), items.end());
        const auto kept = filterInParallel(
            items, [&c](qsizetype i) { return i % c.every == 0; }, nullptr, c.part);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(*kept, keptOneByOne(items, c.every)) << c.count << " items, parts of " << c.part;
    }
}

TEST(ParallelFilterTest, CancelledBeforeOrDuringGivesNothing)
{
    const QList<qsizetype> items = upTo(100'000);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(filterInParallel(
                     items, [](qsizetype) { return true; }, &cancel, 1'000)
                     .has_value());
    EXPECT_FALSE(filterInParallel(
                     items, [](qsizetype) { return true; }, &cancel, 1'000'000)
                     .has_value());

    // Set by the test of one item, as a newer keystroke would meanwhile:
    // early in the first of many parts, and far into a single one.
    for (const auto& [at, part] : {std::pair<qsizetype, qsizetype>{1, 1'000}, {60'000, 1'000'000}}) {
        cancel = false;
        const auto stopsAt = [&cancel, at = at](qsizetype i) {
            if (i == at)
                cancel = true;
            return true;
        };
        EXPECT_FALSE(filterInParallel(items, stopsAt, &cancel, part).has_value()) << "parts of " << part;
    }
}

TEST(ParallelFilterTest, ABusyPoolLeavesTheWorkToTheCallingThread)
{
    // Every background thread held: the answer still comes, whole.
    QThreadPool* pool = backgroundPool();
    QSemaphore release;
    QSemaphore started;
    const int threads = pool->maxThreadCount();
    for (int t = 0; t < threads; ++t) {
        pool->start([&] {
            started.release();
            release.acquire();
        });
    }
    started.acquire(threads);
    const QList<qsizetype> items = upTo(40'000);
    const auto kept = filterInParallel(
        items, [](qsizetype i) { return i % 3 == 0; }, nullptr, 1'000);
    release.release(threads);
    pool->waitForDone();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, keptOneByOne(items, 3));
}

TEST(ParallelFilterTest, PartsTheWindowsThreadWaitsForNeverRunOnTheBackgroundPool)
{
    // The window's thread waits for every part: none may sit on a thread
    // that runs below it behind background work.
    ASSERT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    std::mutex mutex;
    QSet<QThread*> threads;
    runPartsInParallel(64, [&](size_t) {
        QThread::msleep(2);
        std::lock_guard lock(mutex);
        threads.insert(QThread::currentThread());
    });
    EXPECT_GT(threads.size(), 1); // helpers took parts
    for (QThread* t : std::as_const(threads)) {
        EXPECT_FALSE(backgroundPool()->contains(t));
        EXPECT_TRUE(t == QThread::currentThread() || interactivePool()->contains(t));
    }
}

TEST(ParallelFilterTest, PartsRunOnTheCallersPoolWhenItIsTheInteractiveOne)
{
    // From a thread of the interactive pool, helpers come from that pool
    // (never from the background one, whose threads may run below it);
    // from a background thread, from the background pool.
    for (QThreadPool* caller : {interactivePool(), backgroundPool()}) {
        SCOPED_TRACE(caller->objectName().toStdString());
        std::mutex mutex;
        QSet<QThread*> threads;
        QThread* callerThread = nullptr;
        QThreadPool* callerPool = caller;
        auto done = QtConcurrent::run(caller, [&] {
            callerThread = QThread::currentThread();
            runPartsInParallel(64, [&](size_t) {
                QThread::msleep(2);
                std::lock_guard lock(mutex);
                threads.insert(QThread::currentThread());
            });
        });
        done.waitForFinished();
        ASSERT_FALSE(threads.isEmpty());
        for (QThread* t : std::as_const(threads)) {
            EXPECT_TRUE(t == callerThread || callerPool->contains(t));
            EXPECT_FALSE((caller == interactivePool() ? backgroundPool() : interactivePool())->contains(t));
        }
    }
}
