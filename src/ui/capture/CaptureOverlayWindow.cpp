#include "CaptureOverlayWindow.h"

#include "SelectionView.h"

#include <QVBoxLayout>
#include <QWindow>

namespace kestrum {

namespace {

// Another client (a menu, a screen locker) may hold a grab for a moment.
constexpr int kGrabRetryMs = 25;
constexpr int kGrabAttempts = 40;

} // namespace

CaptureOverlayWindow::CaptureOverlayWindow(const QImage& frozenScreen, const QRect& screenGeometry)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , m_view(new SelectionView(this))
    , m_screenGeometry(screenGeometry)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Kestrum"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setFrozenScreen(frozenScreen);
    setFocusProxy(m_view);

    m_grabRetry.setInterval(kGrabRetryMs);
    connect(&m_grabRetry, &QTimer::timeout, this, &CaptureOverlayWindow::tryGrab);
}

CaptureOverlayWindow::~CaptureOverlayWindow()
{
    releaseInput();
}

void CaptureOverlayWindow::open()
{
    setGeometry(m_screenGeometry);
    show();
    raise();
    activateWindow();
    m_view->setFocus(Qt::OtherFocusReason);
    m_grabAttempts = 0;
    tryGrab();
}

void CaptureOverlayWindow::dismiss()
{
    releaseInput();
    hide();
}

void CaptureOverlayWindow::hideEvent(QHideEvent* event)
{
    releaseInput();
    QWidget::hideEvent(event);
}

void CaptureOverlayWindow::tryGrab()
{
    QWindow* window = windowHandle();
    if (!isVisible() || !window) {
        m_grabRetry.stop();
        return;
    }
    // The widget-level grab routes key and mouse events to the view even
    // though a window outside the window manager never gets the focus; the
    // window-level call reports whether the server granted the grab.
    if (!m_holdsKeyboard) {
        m_view->grabKeyboard();
        m_holdsKeyboard = window->setKeyboardGrabEnabled(true);
    }
    if (!m_holdsPointer) {
        m_view->grabMouse();
        m_holdsPointer = window->setMouseGrabEnabled(true);
    }
    if ((m_holdsKeyboard && m_holdsPointer) || ++m_grabAttempts >= kGrabAttempts)
        m_grabRetry.stop();
    else if (!m_grabRetry.isActive())
        m_grabRetry.start();
}

void CaptureOverlayWindow::releaseInput()
{
    m_grabRetry.stop();
    // Always both, whatever the server answered: the widget-level grab is
    // set even when the server refused.
    m_view->releaseKeyboard();
    m_view->releaseMouse();
    if (QWindow* window = windowHandle()) {
        window->setKeyboardGrabEnabled(false);
        window->setMouseGrabEnabled(false);
    }
    m_holdsKeyboard = false;
    m_holdsPointer = false;
}

} // namespace kestrum
