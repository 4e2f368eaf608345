/*
 * Each note of work restarts one single-shot timer, so a burst of work ends in a single trim.
 */
#include "IdleHeapTrim.h"
#include "core/async/BackgroundPool.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kestrum {

IdleHeapTrim::IdleHeapTrim(std::chrono::milliseconds quiet, std::function<void()> trim, QObject* parent)
    : QObject(parent)
    , m_trim(std::move(trim))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(quiet);
    // run() takes its own copy of the function, so a running trim does not use this object's
    // member.
    connect(&m_timer, &QTimer::timeout, this, [this] { (void)QtConcurrent::run(backgroundPool(), m_trim); });
}

void IdleHeapTrim::noteWork()
{
    m_timer.start();
}

} // namespace kestrum
