#pragma once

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

    // `keysym` is the X keysym of the key (the value Qt reports as a key
    // event's native virtual key on X11). Registering an id again first
    // releases its previous combination.
    virtual HotkeyGrabResult registerHotkey(quint32 id, quint32 keysym, HotkeyModifiers modifiers) = 0;
    // Releases the id's combination; an unknown id is ignored.
    virtual void unregisterHotkey(quint32 id) = 0;

signals:
    void activated(quint32 id);
};

} // namespace kestrum
