/*
 * Lists the application's windows, raises them together and remembers the one used last. The
 * serials and the last used window come from one event filter on the application, which
 * installObservers() sets up. bringAllForward() makes sure it is there, lets the ordering rules
 * sort the visible windows and deals with the chosen window last.
 */
#include "WindowOrdering.h"

#include "core/shell/WindowOrderingRules.h"
#include "ui/windows/WindowOrderingObserver.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kestrum::WindowOrdering {

namespace {

// The weak pointer becomes null when the window is destroyed, so readers do not get a dangling
// one.
QPointer<QWidget>& lastUsed()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void installObservers()
{
    static QPointer<WindowOrderingObserver> observer;
    // The observer is a child of the application, so the pointer clears when that goes. Before an
    // application exists nothing is installed, and a later call can still do it.
    if (observer || !qApp)
        return;
    observer = new WindowOrderingObserver(qApp);
    qApp->installEventFilter(observer);
    // Windows shown before the observer existed still need a serial.
    for (QWidget* window : orderedWindows()) {
        if (window->isVisible())
            WindowOrderingObserver::assignNumber(window);
    }
}

QList<QWidget*> orderedWindows()
{
    QList<QWidget*> windows;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* widget : all) {
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            windows.append(widget);
    }
    return windows;
}

void bringAllForward(QWidget* key)
{
    installObservers();
    const QList<QWidget*> windows = orderedWindows();
    QList<OrderingCandidate> candidates;
    for (QWidget* window : windows) {
        OrderingCandidate c;
        c.id = reinterpret_cast<quintptr>(window);
        c.number = windowNumber(window);
        c.visible = window->isVisible();
        candidates.append(c);
    }
    for (quintptr id : WindowOrderingRules::raiseOrder(candidates))
        reinterpret_cast<QWidget*>(id)->raise();

    if (!key)
        return;
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (key->isMinimized())
        key->setWindowState(key->windowState() & ~Qt::WindowMinimized);
    if (!key->isVisible())
        key->show();
    // The loop ends with the highest serial on top: with serials 1, 2 and 3 and window 1 chosen,
    // this puts 1 above 3.
    key->raise();
    key->activateWindow();
}

QWidget* lastUsedWindow()
{
    return lastUsed().data();
}

void setLastUsedWindow(QWidget* window)
{
    lastUsed() = window;
}

quint64 windowNumber(const QWidget* window)
{
    if (!window)
        return 0;
    return WindowOrderingObserver::number(window);
}

} // namespace kestrum::WindowOrdering
