/*
 * Checks the bookkeeping for one region selection at a time. Opening stores a completion and gives
 * a token, beginCapture() moves the phase from selecting to capturing, and finish() hands the
 * completion back for the caller to run. A token is good for its own opening only, so a late
 * result cannot reach a later selection.
 */
#include "core/capture/CaptureSessionTracker.h"

#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// The completion keeps a pointer to this recorder, so the recorder must still exist when the
// completion runs.
struct Recorder {
    int calls = 0;
    std::optional<QImage> last;
    CaptureSessionTracker::Completion completion()
    {
        return [this](std::optional<QImage> image) {
            ++calls;
            last = std::move(image);
        };
    }
};

QImage image(int w, int h)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(Qt::green);
    return i;
}

} // namespace

TEST(CaptureSessionTracker, ASecondOpeningWhileOneIsOpenIsRefused)
{
    CaptureSessionTracker tracker;
    Recorder first, second;
    const auto token = tracker.open(first.completion());
    ASSERT_TRUE(token);
    EXPECT_FALSE(tracker.open(second.completion()));

    // finish() does not call the completion itself; it returns it, and the next lines decide when
    // it runs.
    auto completion = tracker.finish(*token);
    ASSERT_TRUE(completion);
    completion(image(3, 3));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_FALSE(tracker.isOpen());
}

TEST(CaptureSessionTracker, OnlyTheFirstFinishFindsTheCompletion)
{
    CaptureSessionTracker tracker;
    Recorder r;
    const auto token = *tracker.open(r.completion());
    EXPECT_TRUE(tracker.finish(token));
    EXPECT_FALSE(tracker.finish(token));
}

TEST(CaptureSessionTracker, AStaleFinishNeverReachesALaterSelection)
{
    CaptureSessionTracker tracker;
    Recorder first, second;
    const auto old = *tracker.open(first.completion());
    ASSERT_TRUE(tracker.beginCapture(old));
    tracker.finish(old)(image(10, 10));

    const auto current = *tracker.open(second.completion());
    EXPECT_NE(current, old);
    // The late result of the first opening arrives now.
    EXPECT_FALSE(tracker.finish(old));
    EXPECT_FALSE(tracker.beginCapture(old));
    EXPECT_TRUE(tracker.isOpen());
    // The stale beginCapture() must not have moved the new selection on to capturing.
    EXPECT_EQ(tracker.phase(), CaptureSessionTracker::Phase::Selecting);

    // A selection can finish without a capture having begun. An empty image goes through the
    // completion like any other result.
    tracker.finish(current)(std::nullopt);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.last.has_value());
}

TEST(CaptureSessionTracker, CaptureStartsOncePerOpening)
{
    CaptureSessionTracker tracker;
    Recorder r;
    const auto token = *tracker.open(r.completion());
    EXPECT_EQ(tracker.phase(), CaptureSessionTracker::Phase::Selecting);
    EXPECT_TRUE(tracker.beginCapture(token));
    EXPECT_EQ(tracker.phase(), CaptureSessionTracker::Phase::Capturing);
    EXPECT_FALSE(tracker.beginCapture(token));
    EXPECT_TRUE(tracker.finish(token));
    EXPECT_EQ(tracker.phase(), CaptureSessionTracker::Phase::Idle);
}
