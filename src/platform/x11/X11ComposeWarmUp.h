#pragma once

#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <optional>

namespace kestrum {

// Qt's own input context on X11 reads the locale's compose table (thousands
// of lines) on the first key pressed while a text field has the focus, in
// the turn that handles that key: the first letter typed after a start
// waited 5-40 ms for it. Once a text field has the focus and the user has
// moved the pointer or pressed a key, this sends that window one synthetic
// Shift tap, so the table is read soon after. A Shift tap types nothing. It
// happens once; a real key press into a text field first makes it needless.
// A click or Tab into a field of the window already in front is followed by
// typing soon: the tap goes shortly after it, so the read is over by then.
class X11ComposeWarmUp : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Counted from the arrival in front of the window the text field is in:
    // the focus often moves while a window opens, whose first turns should
    // not wait for the table.
    static constexpr int defaultSendDelayMs = 250;
    // The least wait after the input or focus change that calls for it: in a
    // window in front for longer, the read (up to a few tens of ms) is then
    // over before the first letter, which comes a few hundred ms after a
    // click or a Tab.
    static constexpr int defaultInWindowDelayMs = 30;

    explicit X11ComposeWarmUp(int sendDelayMs = defaultSendDelayMs, int inWindowDelayMs = defaultInWindowDelayMs,
                              QObject* parent = nullptr);
    ~X11ComposeWarmUp() override;

    // Watches the application's input from now on; nothing off X11 or
    // under another input method.
    void start();
    // The tap was sent, or a real key press made it needless.
    bool isDone() const { return m_done; }

    // Qt's input context looks at a key where Qt handles its X event, and
    // asks then whether the focus takes text: a click that moves the focus
    // may still wait behind it, to be handed out before the key is.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteFocusWindow();
    void sendWhenReady();
    void finish();
    quint8 shiftKeycode() const;

    // Set once watching started.
    std::optional<X11Connection> m_x11;
    // The X server's time of the user's last input: Qt stores a key press's
    // time as the window's last user activity, which a zero would reset.
    quint32 m_lastInputTime = 0;
    int m_sendDelayMs = defaultSendDelayMs;
    int m_inWindowDelayMs = defaultInWindowDelayMs;
    // The window in front, and since when.
    QPointer<QWindow> m_focusWindow;
    QElapsedTimer m_windowCame;
    bool m_queued = false;
    bool m_done = false;
};

} // namespace kestrum
