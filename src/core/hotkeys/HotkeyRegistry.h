#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeySpec.h"
#include "platform/GlobalHotkeyBackend.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

namespace kestrum {

// Turns the six combinations into global hot keys and runs an action's
// handler, on the main thread, once per press. A combination the system
// refuses is retried every few seconds (one shared timer for all failing
// actions) and announced once through `registrationFailed`; so is one that
// the backend loses when it has to take it again (the keyboard changed).
// Main thread only.
class HotkeyRegistry : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using SpecSource = std::function<HotkeySpec(HotkeyAction)>;

    // `backend` may be null (no global hot keys on this display): every
    // registration then fails and is retried.
    HotkeyRegistry(GlobalHotkeyBackend* backend, SpecSource specs, QObject* parent = nullptr);
    ~HotkeyRegistry() override;

    // Stores the handler (replacing an earlier one) and registers the action.
    void registerAction(HotkeyAction action, Handler handler);
    // Registers the action's current combination; on failure the action waits
    // for the next retry.
    void registerHotkey(HotkeyAction action);
    // Releases everything registered and registers all six again.
    void reapplyHotkeys();

    // Takes every global hot key down (for recording a new combination).
    // Retries that come due while suspended register nothing.
    void suspendGlobalHotkeys();
    // Ends a suspension and registers all six again; nothing when not suspended.
    void resumeGlobalHotkeys();
    bool hotkeysSuspended() const { return m_suspended; }

    bool isRegistered(HotkeyAction action) const;
    // The backend's place of the key behind a native scan code; empty
    // without a backend or for an unknown key.
    QByteArray keyNameOfNativeKey(quint32 nativeScanCode) const;
    QSet<quint32> pendingRetryActions() const { return m_pendingRetry; }
    bool retryScheduled() const { return m_retryTimer.isActive(); }

    // Forgets that a failure of `action` was announced, so the next failure
    // (of a new combination) is announced again.
    void forgetReportedFailure(HotkeyAction action);

    static constexpr int defaultRetryIntervalMs = 3000;
    void setRetryInterval(int milliseconds) { m_retryTimer.setInterval(milliseconds); }

signals:
    // The action's combination could not be registered. Emitted once per
    // failing combination, on a later turn of the event loop.
    void registrationFailed(HotkeyAction action, const HotkeySpec& spec);
    // The set of registered actions, or the suspension, changed.
    void registrationsChanged();

private:
    void unregisterAll();
    void scheduleHotkeyRetry(HotkeyAction action);
    void retryPending();
    // Registers again without waiting on the system (a retry).
    void retryHotkey(HotkeyAction action);
    void onRegistrationAnswered(quint32 id, HotkeyGrabResult result);
    // Records the outcome of a registration of `action` with `spec`.
    void registered(HotkeyAction action, const HotkeySpec& spec, HotkeyGrabResult result);
    void failed(HotkeyAction action, const HotkeySpec& spec);
    void onRegistrationLost(quint32 id, HotkeyGrabResult result);
    void onActivated(quint32 id);

    QPointer<GlobalHotkeyBackend> m_backend;
    SpecSource m_specs;
    QHash<quint32, Handler> m_handlers;
    // The record of what is registered, in registration order.
    QList<quint32> m_registered;
    bool m_suspended = false;
    QSet<quint32> m_pendingRetry;
    // Retries asked of the backend whose answer has not come.
    QSet<quint32> m_answersAwaited;
    QSet<quint32> m_reportedFailures;
    QTimer m_retryTimer;
};

} // namespace kestrum
