#include "platform/IdleRelease.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

using namespace kestrum;
using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 20000;

// Shows that the quiet time has passed since the call: a second object,
// used for a moment, has been released.
class QuietWitness {
public:
    explicit QuietWitness(std::chrono::milliseconds quiet)
        : m_idle(quiet, [this] { ++m_releases; })
    {
    }
    bool quietTimePassed()
    {
        const int before = m_releases;
        m_idle.noteUse();
        return QTest::qWaitFor([&] { return m_releases > before; }, kWaitMs);
    }

private:
    std::atomic<int> m_releases = 0;
    IdleRelease m_idle;
};

} // namespace

// Spans held by several threads keep the release back however long they
// last; it comes once the last one has ended, and again after the next use.
TEST(IdleRelease, ReleaseWaitsUntilEverySpanHasEnded)
{
    std::atomic<int> releases = 0;
    std::atomic<int> openSpans = 0;
    std::atomic<bool> releasedDuringSpan = false;
    IdleRelease idle(1ms, [&] {
        if (openSpans > 0)
            releasedDuringSpan = true;
        ++releases;
    });
    QuietWitness witness(1ms);

    constexpr int kSpans = 3;
    std::vector<std::unique_ptr<std::binary_semaphore>> close;
    std::vector<std::thread> threads;
    for (int s = 0; s < kSpans; ++s) {
        close.push_back(std::make_unique<std::binary_semaphore>(0));
        threads.emplace_back([&idle, &openSpans, &gate = *close.back()] {
            const IdleRelease::Use use(idle);
            ++openSpans;
            gate.acquire();
            --openSpans;
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return openSpans == kSpans; }, kWaitMs));
    ASSERT_TRUE(witness.quietTimePassed());
    EXPECT_EQ(releases, 0);
    for (int s = 0; s < kSpans; ++s) {
        close[s]->release();
        threads[s].join();
        if (s + 1 < kSpans) {
            ASSERT_TRUE(witness.quietTimePassed());
            EXPECT_EQ(releases, 0) << "released with " << kSpans - 1 - s << " spans open";
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases == 1; }, kWaitMs));
    EXPECT_FALSE(releasedDuringSpan);

    idle.noteUse();
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases == 2; }, kWaitMs));
    ASSERT_TRUE(witness.quietTimePassed());
    EXPECT_EQ(releases, 2) << "one release a quiet spell";
}

// Asked for soon, the release does not wait out the quiet time, before the
// first use or after one.
TEST(IdleRelease, ReleaseSoonDoesNotWaitForTheQuietTime)
{
    std::atomic<int> releases = 0;
    IdleRelease idle(1h, [&] { ++releases; });
    idle.releaseSoon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases == 1; }, kWaitMs));
    idle.noteUse();
    idle.releaseSoon();
    ASSERT_TRUE(QTest::qWaitFor([&] { return releases == 2; }, kWaitMs));
}
