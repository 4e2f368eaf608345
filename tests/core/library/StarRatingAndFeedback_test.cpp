/*
 * Checks the star rating rules and the short feedback shown after a click. The star functions are
 * checked by value alone. ClickFeedback gets its timing from a scheduler passed in, so
 * VirtualClock can replace real time: trigger() queues an end task, and advanceTo() runs it once
 * its moment is reached, without waiting.
 */
#include "core/library/ClickFeedback.h"
#include "core/library/StarRating.h"

#include <gtest/gtest.h>
#include <map>

using namespace kestrum;
using namespace std::chrono_literals;

namespace {

TEST(StarRatingTest, RatingThreeFillsTheFirstThreeStars)
{
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(StarRating::isFilled(n, 3), n <= 3) << n;
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(StarRating::isFilled(n, 0)) << n;
    // A stored rating above 5 fills all five.
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(StarRating::isFilled(n, 9)) << n;
}

struct TapCase {
    int star;
    qint64 rating;
    int reported;
};

class StarTap : public testing::TestWithParam<TapCase> {};

TEST_P(StarTap, OwnStarClearsOtherStarsSet)
{
    const TapCase c = GetParam();
    EXPECT_EQ(StarRating::ratingAfterTap(c.star, c.rating), c.reported);
}

// The stored rating is compared as it is, not cut to 5: with 9 stored, star 5 sets 5, while a cut
// value would have matched and cleared it to 0.
INSTANTIATE_TEST_SUITE_P(Table, StarTap,
                         testing::Values(TapCase{3, 3, 0}, TapCase{5, 3, 5}, TapCase{1, 3, 1}, TapCase{1, 0, 1},
                                         TapCase{1, 1, 0}, TapCase{4, 9, 4}, TapCase{5, 9, 5}));

TEST(StarRatingTest, StarColours)
{
    const QColor orange(255, 149, 0);
    EXPECT_EQ(StarRating::premiumStarColor(1, orange), orange);
    EXPECT_EQ(StarRating::premiumStarColor(2, orange), QColor::fromRgbF(1.0f, 0.64f, 0.04f));
    EXPECT_EQ(StarRating::premiumStarColor(3, orange), QColor::fromRgbF(1.0f, 0.70f, 0.02f));
    EXPECT_EQ(StarRating::premiumStarColor(4, orange), QColor::fromRgbF(0.96f, 0.69f, 0.0f));
    EXPECT_EQ(StarRating::premiumStarColor(5, orange), QColor::fromRgbF(0.90f, 0.62f, 0.0f));
    EXPECT_EQ(StarRating::premiumStarColor(42, orange), StarRating::premiumStarColor(5, orange));
}

// Tasks by due time; advancing runs the due ones in order.
class VirtualClock {
public:
    ClickFeedback::Scheduler scheduler()
    {
        // The returned function holds a pointer to this clock, so the clock has to outlive its
        // use.
        return [this](std::chrono::milliseconds delay, ClickFeedback::Task task) {
            m_tasks.emplace(m_now + delay, std::move(task));
        };
    }
    void advanceTo(std::chrono::milliseconds t)
    {
        while (!m_tasks.empty() && m_tasks.begin()->first <= t) {
            auto it = m_tasks.begin();
            // Time stands at the task's own due moment while it runs, so a delay it schedules
            // counts from there and may still fall due in this loop.
            m_now = it->first;
            ClickFeedback::Task task = std::move(it->second);
            // Taken out before it runs, because a task may add to the map itself.
            m_tasks.erase(it);
            task();
        }
        m_now = t;
    }
    size_t pending() const { return m_tasks.size(); }

private:
    std::chrono::milliseconds m_now{0};
    // A multimap, so tasks due at the same moment are kept side by side and run in the order they
    // came.
    std::multimap<std::chrono::milliseconds, ClickFeedback::Task> m_tasks;
};

TEST(ClickFeedbackTest, ShowsForOneAndAHalfSeconds)
{
    VirtualClock clock;
    ClickFeedback feedback(clock.scheduler());
    std::vector<bool> changes;
    feedback.setOnChange([&](bool on) { changes.push_back(on); });

    EXPECT_FALSE(feedback.isOn());
    feedback.trigger();
    EXPECT_TRUE(feedback.isOn());
    clock.advanceTo(1499ms);
    EXPECT_TRUE(feedback.isOn());
    clock.advanceTo(1500ms);
    EXPECT_FALSE(feedback.isOn());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(ClickFeedbackTest, ASecondClickDoesNotExtendIt)
{
    VirtualClock clock;
    ClickFeedback feedback(clock.scheduler());
    feedback.trigger();
    clock.advanceTo(1000ms);
    // Queues its own end for 2500 ms and leaves the first one at 1500 ms in place.
    feedback.trigger();
    EXPECT_TRUE(feedback.isOn());
    // The first click's end: 0.5 s after the second click.
    clock.advanceTo(1500ms);
    EXPECT_FALSE(feedback.isOn());
    // The second click's end comes too and changes nothing.
    clock.advanceTo(2500ms);
    EXPECT_FALSE(feedback.isOn());
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(ClickFeedbackTest, AnEndDueAfterTheControlIsGoneDoesNothing)
{
    VirtualClock clock;
    int changes = 0;
    {
        ClickFeedback feedback(clock.scheduler());
        feedback.setOnChange([&](bool) { ++changes; });
        feedback.trigger();
    }
    clock.advanceTo(2000ms);
    // The one change is the switch-on. The end task outlives the object and must neither touch it
    // nor report.
    EXPECT_EQ(changes, 1);
}

} // namespace
