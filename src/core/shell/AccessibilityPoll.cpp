/*
 * Polls a caller-supplied check with a timer and emits one signal when it succeeds.
 */
#include "core/shell/AccessibilityPoll.h"

namespace kestrum {

AccessibilityPoll::AccessibilityPoll(TrustCheck isTrusted, QObject* parent)
    : QObject(parent)
    , m_isTrusted(std::move(isTrusted))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AccessibilityPoll::check);
}

void AccessibilityPoll::start()
{
    cancel();
    m_running = true;
    check();
    // The first check may already have succeeded and ended the watch.
    if (m_running)
        m_timer.start();
}

void AccessibilityPoll::cancel()
{
    m_timer.stop();
    m_running = false;
}

void AccessibilityPoll::check()
{
    if (!m_running)
        return;
    if (m_isTrusted && m_isTrusted()) {
        // Stops before emitting, so a slot sees isRunning() as false and may call start() again.
        cancel();
        emit granted();
    }
}

} // namespace kestrum
