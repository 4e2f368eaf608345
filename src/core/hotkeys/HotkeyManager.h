#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyChangeResult.h"
#include "core/hotkeys/HotkeyRegistry.h"
#include "core/hotkeys/HotkeySpec.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

namespace kestrum {

class GlobalHotkeyBackend;
class UserDefaults;

// Holds the six hot-key combinations, keeps them in the user defaults under
// "hotkey.<action>", registers them as global hot keys through a
// HotkeyRegistry, and carries the recording of a new combination (the
// settings window drives it; HotkeyRecordingMonitor feeds it key events).
// One instance per process, made by the application. Main thread only.
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    using HotkeyAction = kestrum::HotkeyAction;
    using HotkeyChangeResult = kestrum::HotkeyChangeResult;
    using ChangeCallback = std::function<void(HotkeyAction, const HotkeyChangeResult&)>;

    // Loads the six combinations; registers nothing until `registerAction`.
    // `backend` may be null when the display has no global hot keys.
    HotkeyManager(UserDefaults& defaults, GlobalHotkeyBackend* backend, QObject* parent = nullptr);
    ~HotkeyManager() override;

    // The live instance (the one the application made), or null.
    static HotkeyManager* shared();

    HotkeySpec spec(HotkeyAction action) const;
    HotkeySpec copyPrompt() const { return spec(HotkeyAction::copyPrompt); }
    HotkeySpec screenCapture() const { return spec(HotkeyAction::screenCapture); }
    HotkeySpec hudToggle() const { return spec(HotkeyAction::hudToggle); }
    HotkeySpec copyTextPhoto() const { return spec(HotkeyAction::copyTextPhoto); }
    HotkeySpec hudDismiss() const { return spec(HotkeyAction::hudDismiss); }
    HotkeySpec openSettings() const { return spec(HotkeyAction::openSettings); }

    // "Ctrl", "Alt", "Shift", "Super" for the set bits, in that order.
    static QStringList modifierSymbols(quint64 modifiers);

    // The stored combination under `key`, or `fallback` when there is none, it
    // does not decode, or it is unusable (no modifier, unknown key, code 0
    // other than the A key). Reading never rewrites the stored value.
    static HotkeySpec load(const UserDefaults& defaults, const QString& key, const HotkeySpec& fallback);
    static void persist(UserDefaults& defaults, const HotkeySpec& spec, const QString& key);

    // --- Registration and dispatch -------------------------------------
    // Stores the action's handler (run on the main thread after each press)
    // and registers its combination.
    void registerAction(HotkeyAction action, std::function<void()> handler);
    void reapplyHotkeys();
    void suspendGlobalHotkeys();
    bool hotkeysSuspended() const;
    // Whether the action's combination is grabbed right now.
    bool isRegistered(HotkeyAction action) const;
    HotkeyRegistry& registry() { return m_registry; }

    // --- Changing a combination ----------------------------------------
    // No modifier, a key outside the key table, or unchanged: cancelled. Held by another action (first in
    // case order): conflict. Otherwise saved, persisted and, unless
    // suspended, all six registered again.
    HotkeyChangeResult setHotkey(const HotkeySpec& spec, HotkeyAction action);

    // Called after every recorded key press that reached the commit.
    void setOnHotkeyChange(ChangeCallback callback) { m_onHotkeyChange = std::move(callback); }

    // --- Recording -----------------------------------------------------
    // A click on an action's row: stops the recording of that action, or
    // (for any other action) moves the recording there. Recording suspends
    // every global hot key; every way out of it restores them.
    void toggleRecording(HotkeyAction action);
    // Ends a recording without a change (Escape, the settings view going
    // away). Does nothing when idle.
    void cancelRecording();
    std::optional<HotkeyAction> recordingAction() const { return m_recordingAction; }
    quint64 recordingLiveModifiers() const { return m_recordingLiveModifiers; }
    std::optional<QString> recordingLiveKey() const { return m_recordingLiveKey; }

    // Key events while recording, already translated into stored form. Both
    // return true when the event is consumed (must not reach a window).
    bool handleRecordingModifiers(quint64 modifierBits);
    // `keyCode` is the key table's code of the pressed key, none when the key
    // is not in the table. Escape alone cancels; with a modifier it is a key
    // like any other.
    bool handleRecordingKeyPress(std::optional<quint16> keyCode, quint64 modifierBits);

signals:
    void specChanged(HotkeyAction action, const HotkeySpec& spec);
    // recordingAction, recordingLiveModifiers or recordingLiveKey changed.
    void recordingChanged();
    // The action's combination could not be grabbed (another application
    // holds it, or the key is missing). Announced once per combination, after
    // the change that caused it; the registration is retried meanwhile.
    void registrationFailed(HotkeyAction action, const HotkeySpec& spec);

private:
    void commitRecording(quint64 generation, HotkeySpec spec, HotkeyAction action);
    void setLiveState(quint64 modifiers, std::optional<QString> key);

    UserDefaults& m_defaults;
    QHash<HotkeyAction, HotkeySpec> m_specs;
    HotkeyRegistry m_registry;
    ChangeCallback m_onHotkeyChange;

    std::optional<HotkeyAction> m_recordingAction;
    quint64 m_recordingLiveModifiers = 0;
    std::optional<QString> m_recordingLiveKey;
    quint64 m_recordingEventCount = 0;
};

} // namespace kestrum
