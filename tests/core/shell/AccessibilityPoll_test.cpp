#include "core/shell/AccessibilityPoll.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(AccessibilityPollTest, AlreadyTrustedAnnouncesOnceAtOnce)
{
    int checks = 0;
    AccessibilityPoll poll([&checks] {
        ++checks;
        return true;
    });
    QSignalSpy granted(&poll, &AccessibilityPoll::granted);
    poll.start();
    EXPECT_EQ(granted.count(), 1);
    EXPECT_FALSE(poll.isRunning());
    // Kept: that nothing comes through a whole poll interval is what is tested.
    QTest::qWait(AccessibilityPoll::intervalMs + 300);
    EXPECT_EQ(granted.count(), 1);
    EXPECT_EQ(checks, 1);
}

TEST(AccessibilityPollTest, GrantedLaterIsAnnouncedOnceAndChecksStop)
{
    bool trusted = false;
    int checks = 0;
    AccessibilityPoll poll([&] {
        ++checks;
        return trusted;
    });
    QSignalSpy granted(&poll, &AccessibilityPoll::granted);
    poll.start();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(poll.isRunning());
    trusted = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return granted.count() == 1; }, 3000));
    const int checksAtGrant = checks;
    // Kept: that nothing comes through a whole poll interval is what is tested.
    QTest::qWait(AccessibilityPoll::intervalMs + 300);
    EXPECT_EQ(granted.count(), 1);
    EXPECT_EQ(checks, checksAtGrant);
    EXPECT_FALSE(poll.isRunning());
}

TEST(AccessibilityPollTest, CancelledPollNeverAnnounces)
{
    bool trusted = false;
    AccessibilityPoll poll([&] { return trusted; });
    QSignalSpy granted(&poll, &AccessibilityPoll::granted);
    poll.start();
    poll.cancel();
    trusted = true;
    // Kept: that nothing comes through a whole poll interval is what is tested.
    QTest::qWait(AccessibilityPoll::intervalMs + 300);
    EXPECT_EQ(granted.count(), 0);
}

TEST(AccessibilityPollTest, RestartKeepsOneWatchAndOneAnnouncement)
{
    bool trusted = false;
    AccessibilityPoll poll([&] { return trusted; });
    QSignalSpy granted(&poll, &AccessibilityPoll::granted);
    poll.start();
    poll.start();
    trusted = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return granted.count() >= 1; }, 3000));
    // Kept: that nothing comes through a whole poll interval is what is tested.
    QTest::qWait(AccessibilityPoll::intervalMs + 300);
    EXPECT_EQ(granted.count(), 1);
}
