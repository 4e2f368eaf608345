#include "AfterPaints.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace kestrum {
namespace {

QEvent::Type callType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace

AfterPaints::AfterPaints(std::function<void()> call, QObject* parent)
    : QObject(parent)
    , m_call(std::move(call))
{ }

void AfterPaints::schedule()
{
    if (std::exchange(m_scheduled, true))
        return;
    post();
}

void AfterPaints::post()
{
    // Behind a paint request already posted: same priority, posted later.
    QCoreApplication::postEvent(this, new QEvent(callType()), Qt::LowEventPriority);
}

bool AfterPaints::event(QEvent* event)
{
    if (event->type() != callType())
        return QObject::event(event);
    // Posted again from the paints' pass, it waits for the next pass: Qt
    // leaves what a pass posts to the one after, and the window system's
    // events are handled in between.
    if (!std::exchange(m_behindPaints, true)) {
        post();
        return true;
    }
    m_behindPaints = false;
    m_scheduled = false;
    m_call();
    return true;
}

} // namespace kestrum
