#pragma once

#include "platform/GlobalHotkeyBackend.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace kestrum {

// Records registrations; combinations can be marked as taken by "another
// application", and presses are simulated with `press`.
class FakeGlobalHotkeyBackend : public GlobalHotkeyBackend {
    Q_OBJECT
public:
    struct Combination {
        quint32 keysym = 0;
        HotkeyModifiers modifiers;
        friend bool operator==(const Combination&, const Combination&) = default;
    };

    HotkeyGrabResult registerHotkey(quint32 id, quint32 keysym, HotkeyModifiers modifiers) override;
    void unregisterHotkey(quint32 id) override;

    // Combinations another client holds: registering them is refused.
    void setTaken(quint32 keysym, HotkeyModifiers modifiers, bool taken = true);

    // What is registered now, by id.
    QHash<quint32, Combination> registered() const { return m_registered; }
    // Every registration attempt, in order (ids).
    QList<quint32> attempts() const { return m_attempts; }
    void clearAttempts() { m_attempts.clear(); }

    // A press of the combination: emits `activated` for its id, if registered.
    bool press(quint32 keysym, HotkeyModifiers modifiers);

private:
    QHash<quint32, Combination> m_registered;
    QList<Combination> m_taken;
    QList<quint32> m_attempts;
};

} // namespace kestrum
