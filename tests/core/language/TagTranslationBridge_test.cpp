/*
 * Checks the bridge that collects single translation requests into batches for a translator and
 * answers each through its own future. Requests wait in a queue; the oldest one decides the
 * language pair, and waiting texts of that pair go with it up to the batch limit, while one batch
 * runs at a time. A request that waits too long, fails or meets a shutdown is answered with
 * nullopt, so no caller is left waiting. Bridge work needs this thread's event loop, so the tests
 * run it through resultOf(), waitUntil() and spin(), and time for expiry and holds comes from a
 * clock they set by hand.
 */
#include "FutureWait.h"
#include "core/language/TagTranslationBridge.h"
#include "platform/LowPriorityThreads.h"
#include "platform/fake/FakeTranslator.h"

#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrum;
using kestrum::test::spin;
using kestrum::test::resultOf;
using kestrum::test::waitFor;
using kestrum::test::waitUntil;

namespace {

using Answer = QFuture<std::optional<QString>>;

class BridgeTest : public ::testing::Test {
protected:
    FakeTranslator translator;
    // Atomic because the bridge reads it through the clock callback while the test sets it,
    // without either needing to know the other's thread.
    std::atomic<qint64> clockMs{0};

    // The interval for sweeping is real time, while the age of a request is measured on clockMs.
    // With the default of 30 seconds no sweep is due within these short tests; the expiry test
    // passes 10 to get one quickly.
    TagTranslationBridge::Options options(int sweepMs = 30000)
    {
        TagTranslationBridge::Options o;
        // Captures the fixture, which outlives the bridges built inside the test bodies.
        o.clock = [this] { return clockMs.load(); };
        o.sweepIntervalMs = sweepMs;
        return o;
    }
};

TEST_F(BridgeTest, BatchesEveryQueuedTextOfTheHeadsPair)
{
    TagTranslationBridge bridge(translator, options());
    // The four requests are made before the event loop runs, so they are all queued when the first
    // batch is put together.
    const Answer a = bridge.request("a", "en", "es");
    const Answer b = bridge.request("b", "en", "es");
    const Answer c = bridge.request("c", "en", "fr");
    const Answer d = bridge.request("d", "en", "es");

    EXPECT_EQ(resultOf(a), "es:a");
    EXPECT_EQ(resultOf(b), "es:b");
    EXPECT_EQ(resultOf(c), "fr:c");
    EXPECT_EQ(resultOf(d), "es:d");

    const QList<FakeTranslator::Call> calls = translator.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].target, "es");
    // "d" overtakes "c" because it shares the pair of the head of the queue.
    EXPECT_EQ(calls[0].texts, QStringList({"a", "b", "d"}));
    EXPECT_EQ(calls[1].target, "fr");
    EXPECT_EQ(calls[1].texts, QStringList({"c"}));
}

TEST_F(BridgeTest, LongQueuesGoInBatchesOfTheLimit)
{
    auto o = options();
    o.maxBatchSize = 2;
    TagTranslationBridge bridge(translator, o);
    QList<Answer> answers;
    for (const char* text : {"a", "b", "c"})
        answers << bridge.request(text, "en", "es");
    for (const Answer& answer : answers)
        EXPECT_TRUE(resultOf(answer).has_value());
    const QList<FakeTranslator::Call> calls = translator.calls();
    ASSERT_EQ(calls.size(), 2);
    // Three texts with a limit of 2 give batches of 2 and 1, in the order of asking.
    EXPECT_EQ(calls[0].texts, QStringList({"a", "b"}));
    EXPECT_EQ(calls[1].texts, QStringList({"c"}));
}

TEST_F(BridgeTest, StrictHeadOfQueueOrderAfterABatchInFlight)
{
    translator.setDelayed(true);
    TagTranslationBridge bridge(translator, options());
    const Answer x = bridge.request("x", "en", "fr");
    // Waits until the translator has been called and holds "x"; requests made earlier could still
    // end up in the same batch.
    ASSERT_TRUE(waitUntil([&] { return translator.calls().size() == 1; }));
    spin(20); // the next requests arrive while x is in flight
    const Answer a = bridge.request("a", "fr", "es");
    const Answer y = bridge.request("y", "en", "fr");
    const Answer b = bridge.request("b", "fr", "es");
    // Lets the three requests reach the bridge's queue before they are counted.
    spin(20);
    EXPECT_EQ(bridge.queuedCount(), 3);

    // The delay goes off before the release, so the batches that follow are not held as well.
    translator.setDelayed(false);
    translator.releaseWaiting();
    EXPECT_EQ(resultOf(x), "fr:x");
    // "y" shares the pair of the batch that just ended, but that earns it no priority: the queue's
    // head is "a", so fr to es goes first.
    EXPECT_EQ(resultOf(y), "fr:y");
    EXPECT_EQ(resultOf(a), "es:a");
    EXPECT_EQ(resultOf(b), "es:b");

    const QList<FakeTranslator::Call> calls = translator.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[1].texts, QStringList({"a", "b"})); // the head's pair first
    EXPECT_EQ(calls[2].texts, QStringList({"y"}));
}

// While held no batch starts, also for requests that come meanwhile; a
// shorter hold does not end a longer one; the waiting texts go when it ends.
TEST_F(BridgeTest, NoBatchStartsWhileHeld)
{
    TagTranslationBridge bridge(translator, options());
    bridge.holdFor(100);
    // Ends at 10 and must not shorten the hold that lasts until 100.
    bridge.holdFor(10);
    const Answer a = bridge.request("a", "en", "es");
    // Gives the request a chance to reach the bridge and a batch a chance to start, so that an
    // empty call list means something.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(translator.calls().isEmpty());

    clockMs = 60;
    const Answer b = bridge.request("b", "en", "es");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(translator.calls().isEmpty());
    EXPECT_FALSE(a.isFinished());

    // The hold is over when the clock reaches 100, not only after it.
    clockMs = 100;
    EXPECT_EQ(resultOf(a), "es:a");
    EXPECT_EQ(resultOf(b), "es:b");
    const QList<FakeTranslator::Call> calls = translator.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].texts, QStringList({"a", "b"}));
}

TEST_F(BridgeTest, MissingOrEmptyResponsesGiveNothing)
{
    translator.setTranslation("en", "es", "blank", "");
    // Cuts the reply to two texts for three requests: "blank" gets an empty text, "third" gets
    // none, and both count as no answer.
    translator.setReplyLimit(2);
    TagTranslationBridge bridge(translator, options());
    const Answer first = bridge.request("first", "en", "es");
    const Answer blank = bridge.request("blank", "en", "es");
    const Answer third = bridge.request("third", "en", "es");
    EXPECT_EQ(resultOf(first), "es:first");
    EXPECT_EQ(resultOf(blank), std::nullopt);
    EXPECT_EQ(resultOf(third), std::nullopt);
}

TEST_F(BridgeTest, FailedBatchReportsThePairAndAnswersNothing)
{
    translator.setFailing("en", "es", true);
    TagTranslationBridge bridge(translator, options());
    QSignalSpy failed(&bridge, &TagTranslationBridge::pairFailed);
    const Answer a = bridge.request("a", "en", "es");
    const Answer b = bridge.request("b", "en", "es");
    EXPECT_EQ(resultOf(a), std::nullopt);
    EXPECT_EQ(resultOf(b), std::nullopt);
    // One signal for the failed batch, not one for each of its two requests.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "en");
    EXPECT_EQ(failed.at(0).at(1).toString(), "es");
}

TEST_F(BridgeTest, WaitingRequestsExpireAfterAMinuteAtTheNextSweep)
{
    translator.setDelayed(true);
    TagTranslationBridge bridge(translator, options(10));
    const Answer inFlight = bridge.request("busy", "en", "es");
    ASSERT_TRUE(waitUntil([&] { return translator.calls().size() == 1; }));
    // Each spin before a change of the clock lets the request made just before arrive while the
    // clock still shows its time.
    spin(20);
    const Answer old = bridge.request("old", "en", "fr");
    spin(20);
    clockMs = 30000;
    // Waits from 30000 on, while "old" has waited since 0.
    const Answer young = bridge.request("young", "en", "fr");
    spin(20);

    clockMs = 60000; // exactly a minute: not yet expired
    // Enough real time for several sweeps of 10 ms, so "old" had its chance to expire and did not.
    spin(60);
    EXPECT_FALSE(old.isFinished());

    // "old" is now 60001 ms old, past the minute; "young" is at 30001.
    clockMs = 60001;
    EXPECT_EQ(resultOf(old), std::nullopt);
    spin(30);
    EXPECT_FALSE(young.isFinished());
    EXPECT_FALSE(inFlight.isFinished()); // a batch in flight is not the sweeper's

    // 90001 - 30000 = 60001, so now "young" is past the minute too.
    clockMs = 90001;
    EXPECT_EQ(resultOf(young), std::nullopt);

    translator.releaseWaiting();
    EXPECT_EQ(resultOf(inFlight), "es:busy");
}

TEST_F(BridgeTest, CancelledBatchIsNoFailedPair)
{
    translator.setDelayed(true);
    translator.setFailOnStop(true); // the cut-short call reports a failure
    TagTranslationBridge bridge(translator, options());
    QSignalSpy failed(&bridge, &TagTranslationBridge::pairFailed);
    const Answer inFlight = bridge.request("a", "en", "es");
    ASSERT_TRUE(waitUntil([&] { return translator.calls().size() == 1; }));
    spin(20);
    const Answer queued = bridge.request("b", "en", "it");
    spin(20);

    // Must have answered both the batch in flight and the queued request by the time it returns;
    // the two checks below come before the event loop runs again.
    bridge.shutdown();
    EXPECT_TRUE(inFlight.isFinished());
    EXPECT_TRUE(queued.isFinished());
    EXPECT_EQ(resultOf(inFlight), std::nullopt);
    EXPECT_EQ(resultOf(queued), std::nullopt);

    const Answer late = bridge.request("c", "en", "es");
    EXPECT_EQ(resultOf(late), std::nullopt);
    // Time for a late failure signal or another batch to show up, so the two counts below are
    // meaningful.
    spin(50);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(translator.calls().size(), 1);
}

TEST_F(BridgeTest, RequestsFromOtherThreadsAreAnsweredOnTheBridge)
{
    TagTranslationBridge bridge(translator, options());
    Answer answer;
    std::thread caller([&] { answer = bridge.request("hola", "es", "it"); });
    // This thread handles no events until the join is over, so request() has to return without
    // waiting for the bridge.
    caller.join();
    EXPECT_EQ(resultOf(answer), "it:hola");
}

TEST_F(BridgeTest, DestroyingTheBridgeAnswersEveryWaiter)
{
    translator.setDelayed(true);
    // Declared outside the block, so the futures can be looked at after the bridge is gone.
    Answer a, b;
    {
        TagTranslationBridge bridge(translator, options());
        a = bridge.request("a", "en", "es");
        ASSERT_TRUE(waitUntil([&] { return translator.calls().size() == 1; }));
        b = bridge.request("b", "en", "es"); // its hop to the bridge never runs
    }
    // Checked before result(), which would block on a future that nobody finishes.
    EXPECT_TRUE(a.isFinished());
    EXPECT_TRUE(b.isFinished());
    EXPECT_EQ(a.result(), std::nullopt);
    EXPECT_EQ(b.result(), std::nullopt);
}

TEST_F(BridgeTest, AfterShutdownARequestIsAnsweredAtOnceWithoutTheBridgesThread)
{
    TagTranslationBridge bridge(translator, options());
    bridge.shutdown();
    // Asked from another thread while the bridge's thread handles no events,
    // as when the application's quit waits for the asker to end.
    Answer answer;
    std::thread asker([&] { answer = bridge.request("a", "en", "es"); });
    asker.join();
    ASSERT_TRUE(answer.isFinished()); // result() would wait for ever
    EXPECT_EQ(answer.result(), std::nullopt);
    EXPECT_TRUE(translator.calls().isEmpty());
}

} // namespace

namespace {

// Notes the nice value of the thread each batch is translated on.
class NicenessTranslator : public FakeTranslator {
public:
    TranslatorReply translate(const QStringList& texts, const QString& source, const QString& target,
                              std::stop_token stop) const override
    {
        m_niceness = LowPriorityThreads::currentNiceness();
        return FakeTranslator::translate(texts, source, target, stop);
    }
    // Mutable because translate() is const, atomic because it is written on the worker and read by
    // the test. The start value lies outside the nice range of -20 to 19, so it cannot pass for a
    // recorded one.
    mutable std::atomic<int> m_niceness{-100};
};

} // namespace

TEST(BridgeWorkerTest, TranslatesAtTheWorkersNiceValueWhenOneIsGiven)
{
    // A thread normally may raise its nice value but not lower it, so from above 10 the worker
    // could not get down to 10.
    if (LowPriorityThreads::currentNiceness() > 10)
        GTEST_SKIP() << "the test runs at a nice value above 10";
    // 0 leaves the worker at the nice value of the thread that made the bridge; 10 is set on the
    // worker.
    for (const int niceness : {0, 10}) {
        SCOPED_TRACE(niceness);
        NicenessTranslator translator;
        TagTranslationBridge::Options options;
        options.workerNiceness = niceness;
        TagTranslationBridge bridge(translator, options);
        // Waits for the answer first, so the translator has run and noted its value before it is
        // read.
        EXPECT_EQ(resultOf(bridge.request("a", "en", "es")), "es:a");
        EXPECT_EQ(translator.m_niceness.load(), niceness == 0 ? LowPriorityThreads::currentNiceness() : niceness);
    }
}
