/*
 * Mounts a spacer, a toggle and the toolbar in a LibraryTitlebarArea that serves as the main
 * window's menu widget, and keeps their sizes in step with the window. attach() comes first, as
 * most other calls do nothing without a window. Resizes and minimising reach refresh() through the
 * event filter. The sizing decisions are left to m_geometry, which receives this object and works
 * through the small size and state methods at the end of the file.
 */
#include "LibraryTitlebarManager.h"

#include "LibraryTitlebarArea.h"
#include "LibraryToolbarView.h"
#include "core/library/LibraryToolbarState.h"

#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace kestrum {

LibraryTitlebarManager& LibraryTitlebarManager::shared()
{
    // Created on first use and not deleted, so its destructor does not run while statics are torn
    // down at exit.
    static LibraryTitlebarManager* instance = new LibraryTitlebarManager(LibraryToolbarState::shared());
    return *instance;
}

LibraryTitlebarManager::LibraryTitlebarManager(LibraryToolbarState& state, QObject* parent)
    : QObject(parent), m_state(state), m_geometry(*this)
{
}

LibraryTitlebarManager::~LibraryTitlebarManager() = default;

QMainWindow* LibraryTitlebarManager::window() const
{
    // Tests m_window but returns m_mainWindow, the same window under its QMainWindow type.
    return m_window ? m_mainWindow : nullptr;
}

void LibraryTitlebarManager::attach(QWidget* toggle, QMainWindow* window, bool collapsed)
{
    if (!window)
        return;
    // A repeated call is ignored only once a toggle is mounted. After an attach with a null
    // toggle, a later call for the same window can still supply one; the spacer and the toolbar
    // are not mounted twice, because their mount methods check for that.
    if (m_window == window && m_toggleHost)
        return;
    m_window = window;
    m_mainWindow = window;
    m_pendingToggle = toggle;
    m_geometry.resetCollapsed(collapsed);
    registerObservers(window);
    // The order matters: addLeading() appends, so the spacer must be mounted first to lie to the
    // left of the toggle.
    mountSpacerA();
    mountToggle();
    mountBottomAccessory();
    scheduleCalibration();
}

void LibraryTitlebarManager::registerObservers(QMainWindow* window)
{
    if (m_observing)
        return;
    m_observing = true;
    window->installEventFilter(this);
}

bool LibraryTitlebarManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            refresh();
        } else if (event->type() == QEvent::WindowStateChange) {
            // Minimised, or back from it.
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            // XOR leaves the state bits that changed. Going from maximised to maximised and
            // minimised leaves the minimised bit and refreshes; going from normal to maximised
            // does not, and the resize event covers it.
            if ((change->oldState() ^ m_window->windowState()) & Qt::WindowMinimized)
                refresh();
        }
    }
    return QObject::eventFilter(watched, event);
}

LibraryTitlebarArea* LibraryTitlebarManager::ensureArea()
{
    if (!m_area) {
        m_area = new LibraryTitlebarArea;
        m_area->setObjectName(QStringLiteral("libraryTitlebarArea"));
        // The main window takes ownership of the area and shows it above its content.
        // titlebarZoneHeight() later finds it again through menuWidget().
        m_mainWindow->setMenuWidget(m_area);
    }
    return m_area;
}

void LibraryTitlebarManager::mountSpacerA()
{
    if (m_spacer)
        return;
    const qreal h = titlebarZoneHeight(window());
    m_spacer = new QWidget;
    m_spacer->setObjectName(QStringLiteral("titlebarSpacer"));
    m_spacerIndex = ensureArea()->addLeading(m_spacer, QSizeF(TitlebarGeometry::initialSpacerWidth, h));
}

void LibraryTitlebarManager::mountToggle()
{
    if (!m_pendingToggle || m_toggleHost)
        return;
    const qreal h = titlebarZoneHeight(window());
    m_toggleHost = new QWidget;
    m_toggleHost->setObjectName(QStringLiteral("titlebarToggle"));
    auto* column = new QVBoxLayout(m_toggleHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Equal stretches above and below keep the toggle centred vertically, whatever height the slot
    // gets.
    column->addStretch(1);
    column->addWidget(m_pendingToggle, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_toggleIndex = ensureArea()->addLeading(m_toggleHost, QSizeF(TitlebarGeometry::toggleWidth, h));
}

void LibraryTitlebarManager::mountBottomAccessory()
{
    if (m_toolbar)
        return;
    m_toolbar = new LibraryToolbarView(m_state);
    ensureArea()->setBottom(m_toolbar, QSizeF(contentLayoutRect().width(), TitlebarGeometry::toolbarHeight));
}

void LibraryTitlebarManager::scheduleCalibration()
{
    // The timers fire from the event loop, so the counter reaches 4 before the first one runs and
    // the signal comes once, after the last. Scheduling again while 3 are pending makes it 7,
    // which delays the signal until those have run too.
    for (int delay : {0, 100, 300, 600}) {
        ++m_pendingCalibrations;
        QTimer::singleShot(delay, this, [this] {
            // May do nothing when the window is gone, but the count still falls, so the signal is
            // sent regardless.
            calibrate();
            if (--m_pendingCalibrations == 0)
                emit calibrationsDone();
        });
    }
}

void LibraryTitlebarManager::calibrate()
{
    if (!m_window)
        return;
    m_geometry.calibrate();
}

void LibraryTitlebarManager::refresh()
{
    if (!m_window)
        return;
    m_geometry.refresh();
}

void LibraryTitlebarManager::setCollapsed(bool collapsed)
{
    if (!m_window)
        return;
    m_geometry.setCollapsed(collapsed);
}

void LibraryTitlebarManager::setSpacerAWidth(qreal width)
{
    m_geometry.setSpacerAWidth(width);
}

void LibraryTitlebarManager::syncAccessoryHeights()
{
    m_geometry.syncAccessoryHeights();
}

void LibraryTitlebarManager::syncBottomAccessorySize()
{
    if (m_window)
        m_geometry.syncBottomAccessorySize();
}

qreal LibraryTitlebarManager::titlebarZoneHeight(QMainWindow* window)
{
    if (!window)
        return TitlebarGeometry::minimumZoneHeight;
    // The zone is the leading row of our area (none yet: the minimum).
    const auto* area = qobject_cast<const LibraryTitlebarArea*>(window->menuWidget());
    // The cast yields null when there is no menu widget or it is of another class, and the minimum
    // then applies.
    const qreal zone = area ? area->zoneHeight() : TitlebarGeometry::minimumZoneHeight;
    return qMax<qreal>(zone, TitlebarGeometry::minimumZoneHeight);
}

// The window as the geometry sees it: the title zone is the area's leading
// row; everything below it is content.
qreal LibraryTitlebarManager::windowFrameHeight() const
{
    return m_window ? m_window->height() : 0;
}

QRectF LibraryTitlebarManager::contentLayoutRect() const
{
    if (!m_window)
        return {};
    const qreal zone = m_area ? m_area->zoneHeight() : TitlebarGeometry::minimumZoneHeight;
    // A window 800 high with a zone of 28 gives a rectangle from y = 28 with height 772. The
    // height stops at 0 if the window is shorter than the zone.
    return QRectF(0, zone, m_window->width(), qMax<qreal>(0, m_window->height() - zone));
}

std::optional<qreal> LibraryTitlebarManager::closeButtonCenterFromBottom() const
{
    // The window's buttons belong to the window manager, outside the client area.
    return std::nullopt;
}

bool LibraryTitlebarManager::hasSpacer() const
{
    return m_spacer != nullptr;
}

QSizeF LibraryTitlebarManager::spacerSize() const
{
    // m_area is used unchecked, so ask hasSpacer() first; the toggle and bottom accessors have the
    // same precondition.
    return m_area->leadingPreferredSize(m_spacerIndex);
}

void LibraryTitlebarManager::setSpacerSize(const QSizeF& size)
{
    m_area->setLeadingPreferredSize(m_spacerIndex, size);
}

bool LibraryTitlebarManager::hasToggle() const
{
    return m_toggleHost != nullptr;
}

qreal LibraryTitlebarManager::toggleX() const
{
    if (!m_window)
        return 0;
    // This is the position on screen now, even in mid-animation, whereas toggleSize() reports the
    // preferred size. mapTo() needs the window to be an ancestor of the host, which holds once the
    // area is its menu widget.
    return m_toggleHost->mapTo(m_window.data(), QPoint(0, 0)).x();
}

QSizeF LibraryTitlebarManager::toggleSize() const
{
    return m_area->leadingPreferredSize(m_toggleIndex);
}

void LibraryTitlebarManager::setToggleSize(const QSizeF& size)
{
    m_area->setLeadingPreferredSize(m_toggleIndex, size);
}

bool LibraryTitlebarManager::hasBottom() const
{
    return m_toolbar != nullptr;
}

QSizeF LibraryTitlebarManager::bottomSize() const
{
    return m_area->bottomPreferredSize();
}

void LibraryTitlebarManager::setBottomSize(const QSizeF& size)
{
    m_area->setBottomPreferredSize(size);
}

void LibraryTitlebarManager::layoutNow()
{
    // The area goes first because it may change its fixed height; activating the window's layout
    // then moves the content below it at once instead of at a later event.
    if (m_area)
        m_area->layoutNow();
    if (m_window && m_window->layout())
        m_window->layout()->activate();
}

void LibraryTitlebarManager::beginAnimation(int durationMs)
{
    if (m_area)
        m_area->beginAnimation(durationMs);
}

void LibraryTitlebarManager::endAnimation()
{
    if (m_area)
        m_area->endAnimation();
}

} // namespace kestrum
