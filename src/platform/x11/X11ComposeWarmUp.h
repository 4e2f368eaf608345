#pragma once

#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <optional>

namespace kestrum {

// Qt's own input context on X11 reads the locale's compose table (thousands
// of lines) on the first key pressed while a text field has the focus, in
// the turn that handles that key: the first letter typed after a start
// waited 5-40 ms for it. Once a text field has the focus and the user has
// moved the pointer or pressed a key, this sends that window one synthetic
// Shift tap, so the table is read soon after. A Shift tap types nothing. It
// happens once; a real key press into a text field first makes it needless.
class X11ComposeWarmUp : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // After the input or focus change that calls for it: the focus often
    // moves while a window opens, whose first turns should not wait for the
    // table, and a user types later than this after a click.
    static constexpr int defaultSendDelayMs = 250;

    explicit X11ComposeWarmUp(int sendDelayMs = defaultSendDelayMs, QObject* parent = nullptr);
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
    void sendWhenReady();
    void finish();
    quint8 shiftKeycode() const;

    // Set once watching started.
    std::optional<X11Connection> m_x11;
    // The X server's time of the user's last input: Qt stores a key press's
    // time as the window's last user activity, which a zero would reset.
    quint32 m_lastInputTime = 0;
    int m_sendDelayMs = defaultSendDelayMs;
    bool m_queued = false;
    bool m_done = false;
};

} // namespace kestrum
