/*
 * Keeps HeapTrim's held state in step with whether a window is shown. The event filter sees the
 * application's show and hide events and schedules one look for a later turn of the event loop;
 * update then compares the windows with the held state and switches it if they differ.
 */
#include "HeapTrimHold.h"

#include "core/async/BackgroundPool.h"
#include "platform/HeapTrim.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kestrum {

namespace {

Q_LOGGING_CATEGORY(lcMemory, "kestrum.memory")

} // namespace

HeapTrimHold::HeapTrimHold(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    update();
}

HeapTrimHold::~HeapTrimHold()
{
    // Going with the application: a trim owed is of no use any more.
    HeapTrim::setHeld(false);
}

bool HeapTrimHold::anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The tray icon's widget belongs to Qt's private code, so it can be told only by its class
    // name. Tooltips come and go without counting as windows.
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
        return w->isVisible() && w->windowType() != Qt::ToolTip && !w->inherits("QSystemTrayIconSys");
    });
}

bool HeapTrimHold::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // While a look is pending, further events add none: a burst of shows and hides costs one
    // update.
    if ((type == QEvent::Show || type == QEvent::Hide) && !m_scheduled && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->isWindow()) {
        // Looked at once the window's state has settled.
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            update();
        });
    }
    return QObject::eventFilter(watched, event);
}

void HeapTrimHold::update()
{
    const bool shown = anyWindowShown();
    if (shown == HeapTrim::held())
        return;
    qCDebug(lcMemory) << (shown ? "heap trims wait: a window is shown" : "heap trims run: no window is shown");
    // A true result starts the trim on the pool, off the main thread.
    if (HeapTrim::setHeld(shown))
        backgroundPool()->start([] { HeapTrim::trim(); });
}

} // namespace kestrum
