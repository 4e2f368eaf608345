/*
 * Watches show and activation events of the whole application to number its windows and dialogs
 * and to note the active one. The serial is stored on the window as a dynamic property, so it
 * lives and dies with it.
 */
#include "WindowOrderingObserver.h"

#include "ui/windows/WindowOrdering.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace kestrum {

namespace {

constexpr char numberProperty[] = "kestrumWindowNumber";

// The same test as in orderedWindows(); if the two differed, a listed window could be left without
// a serial.
bool takesPart(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

WindowOrderingObserver::WindowOrderingObserver(QObject* parent)
    : QObject(parent)
{
}

bool WindowOrderingObserver::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (takesPart(widget)) {
            assignNumber(widget);
            if (type == QEvent::WindowActivate)
                WindowOrdering::setLastUsedWindow(widget);
        }
    }
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void WindowOrderingObserver::assignNumber(QWidget* window)
{
    static quint64 nextNumber = 1;
    // A window shown again keeps its serial: the first gets 1, the second 2, and showing the first
    // again leaves it at 1.
    if (window->property(numberProperty).isValid())
        return;
    window->setProperty(numberProperty, QVariant::fromValue<quint64>(nextNumber++));
}

quint64 WindowOrderingObserver::number(const QWidget* window)
{
    // A property that was not set reads as 0, which is why serials start at 1.
    return window->property(numberProperty).value<quint64>();
}

} // namespace kestrum
