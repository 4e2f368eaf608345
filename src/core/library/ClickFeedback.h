#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kestrum {

// The short confirmation a card control shows after a click. Each click
// turns it on and schedules its end `duration` later. Scheduled ends are
// never cancelled: a second click during the feedback does not extend it,
// the first click's end still turns it off.
//
// Time comes from the scheduler, so tests can drive it. A scheduled end that
// runs after this object is gone does nothing.
class ClickFeedback {
public:
    using Task = std::function<void()>;
    using Scheduler = std::function<void(std::chrono::milliseconds delay, Task task)>;

    static constexpr std::chrono::milliseconds defaultDuration{1500};

    explicit ClickFeedback(Scheduler scheduler, std::chrono::milliseconds duration = defaultDuration);

    void trigger();
    bool isOn() const;
    // Called after every change of isOn().
    void setOnChange(std::function<void(bool on)> onChange);

private:
    struct State {
        bool on = false;
        std::function<void(bool)> onChange;
    };
    static void set(State& state, bool on);

    Scheduler m_scheduler;
    std::chrono::milliseconds m_duration;
    std::shared_ptr<State> m_state;
};

} // namespace kestrum
