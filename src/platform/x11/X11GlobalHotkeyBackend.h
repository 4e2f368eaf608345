#pragma once

#include "platform/GlobalHotkeyBackend.h"
#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

struct _XCBKeySymbols;

namespace kestrum {

// Global hot keys as passive key grabs on the root window, made on Qt's own X
// connection. Each combination is grabbed for every key code that produces
// its keysym, and also with Caps Lock and Num Lock on, so the locks do not
// disable it. Grabs are checked requests: a combination another client holds
// (BadAccess) is reported as refused. Presses arrive through Qt's native
// event filter; a held key's repeats fire nothing.
class X11GlobalHotkeyBackend : public GlobalHotkeyBackend, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11GlobalHotkeyBackend(QObject* parent = nullptr);
    ~X11GlobalHotkeyBackend() override;

    // False when the application does not run on X11: every registration is
    // then unavailable.
    bool isAvailable() const { return m_x11.has_value(); }

    HotkeyGrabResult registerHotkey(quint32 id, quint32 keysym, HotkeyModifiers modifiers) override;
    void unregisterHotkey(quint32 id) override;

    // The X modifier mask of the four hot-key modifiers: Ctrl is Control, Alt
    // is Mod1, Shift is Shift, Super is Mod4.
    static quint16 x11ModifierMask(HotkeyModifiers modifiers);

private:
    struct Grab {
        quint32 keysym = 0;
        HotkeyModifiers modifiers;
        quint16 mask = 0;
        QList<quint8> keycodes;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    QList<quint8> keycodesFor(quint32 keysym) const;
    QList<quint16> lockVariants() const;
    HotkeyGrabResult grab(const Grab& grab);
    void ungrab(const Grab& grab);
    void refreshKeyboardMapping();
    quint16 findNumLockMask() const;
    std::optional<quint32> grabFor(quint8 keycode, quint16 state) const;

    std::optional<X11Connection> m_x11;
    _XCBKeySymbols* m_symbols = nullptr;
    quint16 m_numLockMask = 0;
    QHash<quint32, Grab> m_grabs;
    // Keys whose press fired and whose release has not been seen, and the
    // time of each key's last release: repeats of a held key are ignored.
    QSet<quint8> m_down;
    QHash<quint8, xcb_timestamp_t> m_lastRelease;
};

} // namespace kestrum
