/*
 * Switches a flag on at a click and off again through a scheduled task, reporting changes to one
 * callback.
 */
#include "ClickFeedback.h"

namespace kestrum {

ClickFeedback::ClickFeedback(Scheduler scheduler, std::chrono::milliseconds duration)
    : m_scheduler(std::move(scheduler)), m_duration(duration), m_state(std::make_shared<State>())
{
}

void ClickFeedback::trigger()
{
    set(*m_state, true);
    // The task holds only a weak pointer, so a pending end does not keep the state alive.
    std::weak_ptr<State> weak = m_state;
    m_scheduler(m_duration, [weak] {
        if (const auto state = weak.lock())
            set(*state, false);
    });
}

bool ClickFeedback::isOn() const
{
    return m_state->on;
}

void ClickFeedback::setOnChange(std::function<void(bool)> onChange)
{
    m_state->onChange = std::move(onChange);
}

void ClickFeedback::set(State& state, bool on)
{
    // Clicks at 0 and 1000 ms schedule ends at 1500 and 2500; the second click and the second end
    // change nothing and are not reported.
    if (state.on == on)
        return;
    state.on = on;
    if (state.onChange)
        state.onChange(on);
}

} // namespace kestrum
