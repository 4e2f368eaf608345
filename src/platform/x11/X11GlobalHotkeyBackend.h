#pragma once

#include "platform/GlobalHotkeyBackend.h"
#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

#include <QTimer>
#include <optional>
#include <variant>

namespace kestrum {

// Global hot keys as passive key grabs on the root window, made on Qt's own X
// connection. A combination names its key by place (the XKB key name), which
// the server's keymap turns into a keycode: the grab stays on that key
// whatever layout is active, and a layout switch changes nothing. Each grab
// is also made with Caps Lock and Num Lock on, so the locks do not disable
// it. Grabs are checked requests: a combination another client holds
// (BadAccess) is reported as refused. When the keymap changes, grabs whose
// keycode moved are taken again; one that cannot be is reported through
// `registrationLost`. Presses arrive through Qt's native event filter; a held
// key's repeats fire nothing.
class X11GlobalHotkeyBackend : public GlobalHotkeyBackend, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11GlobalHotkeyBackend(QObject* parent = nullptr);
    ~X11GlobalHotkeyBackend() override;

    // False when the application does not run on X11 or the server lacks
    // XKB: every registration is then unavailable.
    bool isAvailable() const { return m_x11.has_value() && m_xkbEvent != 0; }

    HotkeyGrabResult registerHotkey(quint32 id, const QByteArray& keyName, HotkeyModifiers modifiers) override;
    void unregisterHotkey(quint32 id) override;
    // The grab requests are sent and their answers picked up on later turns
    // of the event loop, without a round trip that waits on the server.
    void registerHotkeyLater(quint32 id, const QByteArray& keyName, HotkeyModifiers modifiers) override;
    QByteArray keyNameOfNativeKey(quint32 nativeScanCode) const override;

    // The X modifier mask of the four hot-key modifiers: Ctrl is Control, Alt
    // is Mod1, Shift is Shift, Super is Mod4.
    static quint16 x11ModifierMask(HotkeyModifiers modifiers);

private:
    struct Grab {
        QByteArray keyName;
        HotkeyModifiers modifiers;
        quint16 mask = 0;
        quint8 keycode = 0;
        // The lock states grabbed with it, kept for the ungrab after Num Lock moved.
        QList<quint16> lockVariants;
    };

    // A grab sent by registerHotkeyLater whose answer has not been read.
    struct LaterGrab {
        Grab grab;
        QList<xcb_void_cookie_t> cookies;
        // A request with a reply sent after the grabs: once its reply is in,
        // so are any errors of the grabs.
        unsigned int fence = 0;
        std::optional<HotkeyGrabResult> known; // answered without the server
    };

    // The grab of `name` with `modifiers`, or why there is none.
    std::variant<Grab, HotkeyGrabResult> makeGrab(const QByteArray& name, HotkeyModifiers modifiers) const;
    bool combinationTaken(const Grab& grab) const;
    QList<xcb_void_cookie_t> sendGrab(const Grab& grab, const QList<quint16>& variants);
    // Reads the grabs' errors (a round trip, unless they are already in);
    // on failure releases what was taken.
    HotkeyGrabResult finishGrab(const Grab& grab, const QList<quint16>& variants, const QList<xcb_void_cookie_t>& cookies);
    void pollLaterGrabs();
    // Drops a grab sent by registerHotkeyLater; what it took is released.
    void dropLaterGrab(quint32 id);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void readKeyNames() const;
    std::optional<quint8> keycodeOf(const QByteArray& keyName) const;
    QList<quint16> lockVariants() const;
    HotkeyGrabResult grab(const Grab& grab);
    void ungrab(const Grab& grab);
    void keyboardChanged();
    void refreshKeyboard();
    quint16 findNumLockMask() const;
    std::optional<quint32> grabFor(quint8 keycode, quint16 state) const;

    std::optional<X11Connection> m_x11;
    quint8 m_xkbEvent = 0;
    // The keymap's key names, read again after every keymap change.
    mutable bool m_namesStale = true;
    mutable QHash<QByteArray, quint8> m_keycodeByName;
    mutable QHash<quint8, QByteArray> m_nameByKeycode;
    quint16 m_numLockMask = 0;
    bool m_refreshQueued = false;
    QHash<quint32, Grab> m_grabs;
    QHash<quint32, LaterGrab> m_later;
    QTimer m_laterPoll;
    // Keys whose press fired and whose release has not been seen, and the
    // time of each key's last release: repeats of a held key are ignored.
    QSet<quint8> m_down;
    QHash<quint8, xcb_timestamp_t> m_lastRelease;
};

} // namespace kestrum
