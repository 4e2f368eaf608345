/*
 * Exercises thenLater, which attaches a continuation to a QFuture and returns a future for its
 * result. The continuation is expected to run from the event loop of the context object's thread,
 * even when the work had finished beforehand, so each test spins the loop with QTest::qWaitFor
 * until the returned future is finished. If the context is destroyed or the work cancelled first,
 * that future has to end as cancelled and the continuation must not run.
 */
#include "core/async/ThenLater.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace kestrum;

TEST(ThenLaterTest, WorkAlreadyFinishedIsAnsweredAfterTheCallReturns)
{
    QObject context;
    QFuture<int> work = QtConcurrent::run([] { return 20; });
    work.waitForFinished();
    std::optional<int> seen;

    QFuture<int> answer = thenLater(work, &context, [&seen](int value) {
        seen = value;
        return value + 1;
    });
    // No events have been processed since the call, so a value seen here could only have come from
    // inside it.
    EXPECT_FALSE(seen.has_value()) << "answered inside the call";
    EXPECT_FALSE(answer.isFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }));
    EXPECT_EQ(seen, 20);
    ASSERT_EQ(answer.resultCount(), 1);
    EXPECT_EQ(answer.result(), 21);
}

TEST(ThenLaterTest, AReadyVoidFutureIsAnsweredLaterToo)
{
    QObject context;
    int calls = 0;
    QFuture<void> answer = thenLater(QtFuture::makeReadyFuture(), &context, [&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(answer.isCanceled());
}

TEST(ThenLaterTest, PoolWorkIsAnsweredOnTheContextsThread)
{
    QObject context;
    QThreadPool pool;
    QPromise<void> gate;
    gate.start();
    QFuture<void> opened = gate.future();
    // The worker blocks on the gate, which keeps the work unfinished while thenLater attaches to
    // it.
    QFuture<QThread*> work = QtConcurrent::run(&pool, [opened]() mutable {
        opened.waitForFinished();
        return QThread::currentThread();
    });
    QThread* worker = nullptr;
    QThread* answeredOn = nullptr;
    QFuture<void> answer = thenLater(work, &context, [&](QThread* ranOn) {
        worker = ranOn;
        answeredOn = QThread::currentThread();
    });
    gate.finish(); // the work ends only after the continuation is attached
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }));
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, context.thread());
    EXPECT_EQ(answeredOn, context.thread());
}

TEST(ThenLaterTest, NothingRunsWhenTheContextIsGoneOrTheWorkCancelled)
{
    struct Case {
        const char* name;
        bool destroyContext;
        bool cancelWork;
    };
    for (const Case& c : {Case{"context destroyed", true, false}, Case{"work cancelled", false, true}}) {
        auto context = std::make_unique<QObject>();
        QPromise<int> work;
        work.start();
        int calls = 0;
        QFuture<void> answer = thenLater(work.future(), context.get(), [&calls](int) { ++calls; });
        if (c.cancelWork)
            work.future().cancel();
        else
            work.addResult(1);
        work.finish();
        // The work already has its result, but the event loop has not run since, so the context
        // goes away before the continuation could be delivered.
        if (c.destroyContext)
            context.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); })) << c.name;
        // Whatever was still queued for the context has been delivered or dropped.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(calls, 0) << c.name;
        EXPECT_TRUE(answer.isCanceled()) << c.name;
    }
}
