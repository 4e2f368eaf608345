/*
 * Records every target, runs the action only for a Sent result, then calls `done` before
 * returning.
 */
#include "FakeSyntheticCopy.h"

namespace kestrum {

void FakeSyntheticCopy::sendCopy(const ApplicationWindow& target, Completion done)
{
    m_targets << target;
    if (m_result == SyntheticCopyResult::Sent && m_onSend)
        m_onSend();
    done(m_result);
}

} // namespace kestrum
