/*
 * Guards each phase change with the session's token and returns the completion for the caller to
 * run.
 */
#include "CaptureSessionTracker.h"

#include <utility>

namespace kestrum {

std::optional<CaptureSessionTracker::Token> CaptureSessionTracker::open(Completion completion)
{
    if (m_phase != Phase::Idle)
        return std::nullopt;
    ++m_token;
    m_phase = Phase::Selecting;
    m_completion = std::move(completion);
    return m_token;
}

bool CaptureSessionTracker::beginCapture(Token token)
{
    if (!isCurrent(token) || m_phase != Phase::Selecting)
        return false;
    m_phase = Phase::Capturing;
    return true;
}

CaptureSessionTracker::Completion CaptureSessionTracker::finish(Token token)
{
    if (!isCurrent(token))
        return {};
    m_phase = Phase::Idle;
    // The tracker is idle and holds no completion by the time the caller runs this one, so it may
    // open the next session.
    return std::exchange(m_completion, Completion{});
}

} // namespace kestrum
