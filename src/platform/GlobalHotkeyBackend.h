#pragma once

#include <QByteArray>
#include <QFlags>
#include <QObject>

namespace kestrum {

// The four modifiers a global hot key can carry.
enum class HotkeyModifier : unsigned {
    Control = 0x1,
    Alt = 0x2,
    Shift = 0x4,
    Super = 0x8,
};
Q_DECLARE_FLAGS(HotkeyModifiers, HotkeyModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(HotkeyModifiers)

enum class HotkeyGrabResult {
    Registered,
    // Another client already holds the combination.
    Refused,
    // The key cannot be grabbed here: no such key on this keyboard, no display.
    Unavailable,
};

// System-wide key combinations. A combination is registered under an id of
// the caller's choice; each press of it emits `activated` with that id, once
// per physical press (key repeat does not fire again). Main thread only.
class GlobalHotkeyBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalHotkeyBackend() override;

    // `keyName` is the key's place on the keyboard as XKB names it ("AB03",
    // "SPCE"): the combination stays on that key whatever layout is active.
    // Registering an id again first releases its previous combination.
    virtual HotkeyGrabResult registerHotkey(quint32 id, const QByteArray& keyName, HotkeyModifiers modifiers) = 0;
    // Releases the id's combination; an unknown id is ignored.
    virtual void unregisterHotkey(quint32 id) = 0;
    // As registerHotkey, for a retry that must not wait on the system: the
    // outcome comes through `registrationAnswered`, never inside this call.
    // A registerHotkey or unregisterHotkey of the id before the answer
    // drops the answer. Here: registered at once, answered later.
    virtual void registerHotkeyLater(quint32 id, const QByteArray& keyName, HotkeyModifiers modifiers);

    // The place of the key behind a key event's native scan code (the X
    // keycode on X11); empty when the keyboard has no such key.
    virtual QByteArray keyNameOfNativeKey(quint32 nativeScanCode) const = 0;

signals:
    void activated(quint32 id);
    // The backend had to register the id again (the keyboard changed) and
    // could not: the id is no longer registered.
    void registrationLost(quint32 id, HotkeyGrabResult result);
    // The outcome of registerHotkeyLater.
    void registrationAnswered(quint32 id, HotkeyGrabResult result);
};

} // namespace kestrum
