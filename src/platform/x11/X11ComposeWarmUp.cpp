#include "X11ComposeWarmUp.h"

#include "platform/x11/X11Keycodes.h"

#include <QGuiApplication>
#include <QInputEvent>
#include <QInputMethod>
#include <QTimer>
#include <QWindow>
#include <X11/keysym.h>
#include <algorithm>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace kestrum {

namespace {

// Whether the object with the focus takes text through the input method,
// as Qt's input context asks before it reads the table.
bool focusTakesText()
{
    return QGuiApplication::focusObject()
           && QGuiApplication::inputMethod()->queryFocusObject(Qt::ImEnabled, {}).toBool();
}

} // namespace

X11ComposeWarmUp::X11ComposeWarmUp(int sendDelayMs, int inWindowDelayMs, QObject* parent)
    : QObject(parent)
    , m_sendDelayMs(sendDelayMs)
    , m_inWindowDelayMs(inWindowDelayMs)
{ }

X11ComposeWarmUp::~X11ComposeWarmUp()
{
    if (m_x11 && !m_done && qApp) {
        qApp->removeEventFilter(this);
        qApp->removeNativeEventFilter(this);
    }
}

void X11ComposeWarmUp::start()
{
    if (m_x11 || m_done || !qApp)
        return;
    // Qt's choice of input context. Other input methods read no table here,
    // and some take a lone Shift tap as a switch of their input mode.
    const QByteArray module = qgetenv("QT_IM_MODULE");
    if (!module.isEmpty() && module != "compose")
        return;
    m_x11 = X11Connection::fromApplication();
    if (!m_x11)
        return;
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    // A window in front already came before: nothing of its first turns is known.
    m_focusWindow = QGuiApplication::focusWindow();
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { noteFocusWindow(); });
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [this] {
        noteFocusWindow();
        sendWhenReady();
    });
}

bool X11ComposeWarmUp::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here until the tap is sent:
    // only the user's own input is looked at.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove
        && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    // A key or mouse event passes the window and each widget on its way;
    // the one addressed to the window is the original.
    if (!event->spontaneous() || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    const auto* input = static_cast<const QInputEvent*>(event);
    if (input->timestamp() != 0)
        m_lastInputTime = quint32(input->timestamp());
    // A key pressed here read no table unless nativeEventFilter() saw the
    // focus in a text field when the key came.
    sendWhenReady();
    return QObject::eventFilter(watched, event);
}

bool X11ComposeWarmUp::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_done || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_KEY_PRESS && focusTakesText())
        finish(); // Qt reads the table for this key, in this turn
    return false;
}

void X11ComposeWarmUp::noteFocusWindow()
{
    // Either signal may come first when a window comes to the front.
    QWindow* window = QGuiApplication::focusWindow();
    if (window == m_focusWindow)
        return;
    m_focusWindow = window;
    m_windowCame.start();
}

void X11ComposeWarmUp::sendWhenReady()
{
    if (m_done || m_queued || m_lastInputTime == 0 || !focusTakesText())
        return;
    m_queued = true;
    // A focus that came with its window (one opening or brought to the
    // front) waits out that window's first turns; in a window in front for
    // longer, the tap goes soon.
    const qint64 since = m_windowCame.isValid() ? m_windowCame.elapsed() : m_sendDelayMs;
    const qint64 delayMs = std::max<qint64>(m_inWindowDelayMs, m_sendDelayMs - since);
    QTimer::singleShot(int(delayMs), this, [this] {
        m_queued = false;
        if (m_done || !focusTakesText())
            return;
        QWindow* window = QGuiApplication::focusWindow();
        const quint8 shift = shiftKeycode();
        if (!window || !shift)
            return;
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t key;
            std::memset(&key, 0, sizeof key);
            key.response_type = type;
            key.detail = shift;
            key.time = m_lastInputTime;
            key.root = m_x11->root;
            key.event = xcb_window_t(window->winId());
            key.child = XCB_WINDOW_NONE;
            key.same_screen = 1;
            // No event mask: the server hands it to the window's own client.
            xcb_send_event(m_x11->connection, 0, key.event, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&key));
        }
        xcb_flush(m_x11->connection);
        finish();
    });
}

void X11ComposeWarmUp::finish()
{
    if (m_done)
        return;
    m_done = true;
    qApp->removeEventFilter(this);
    qApp->removeNativeEventFilter(this);
    disconnect(qGuiApp, nullptr, this, nullptr);
}

quint8 X11ComposeWarmUp::shiftKeycode() const
{
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_x11->connection);
    const quint8 code = keycodeOfKeysym(symbols, XK_Shift_L);
    if (symbols)
        xcb_key_symbols_free(symbols);
    return code;
}

} // namespace kestrum
