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
    // Behind a paint request already posted: same priority, posted later.
    QCoreApplication::postEvent(this, new QEvent(callType()), Qt::LowEventPriority);
}

bool AfterPaints::event(QEvent* event)
{
    if (event->type() != callType())
        return QObject::event(event);
    m_scheduled = false;
    m_call();
    return true;
}

} // namespace kestrum
