#pragma once

#include "platform/GlobalHotkeyBackend.h"

#include <QByteArray>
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
        QByteArray keyName;
        HotkeyModifiers modifiers;
        friend bool operator==(const Combination&, const Combination&) = default;
    };

    HotkeyGrabResult registerHotkey(quint32 id, const QByteArray& keyName, HotkeyModifiers modifiers) override;
    void unregisterHotkey(quint32 id) override;
    QByteArray keyNameOfNativeKey(quint32 nativeScanCode) const override;

    // Combinations another client holds: registering them is refused.
    void setTaken(const QByteArray& keyName, HotkeyModifiers modifiers, bool taken = true);
    // The keyboard: which key a native scan code stands for.
    void setNativeKey(quint32 nativeScanCode, const QByteArray& keyName);

    // What is registered now, by id.
    QHash<quint32, Combination> registered() const { return m_registered; }
    // Every registration attempt, in order (ids).
    QList<quint32> attempts() const { return m_attempts; }
    void clearAttempts() { m_attempts.clear(); }

    // A press of the combination: emits `activated` for its id, if registered.
    bool press(const QByteArray& keyName, HotkeyModifiers modifiers);
    // The keyboard changed and the id's combination could not be taken again.
    void loseRegistration(quint32 id, HotkeyGrabResult result);

private:
    QHash<quint32, Combination> m_registered;
    QList<Combination> m_taken;
    QList<quint32> m_attempts;
    QHash<quint32, QByteArray> m_nativeKeys;
};

} // namespace kestrum
