#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyChangeResult.h"
#include "core/hotkeys/HotkeyRecorder.h"
#include "core/hotkeys/HotkeyRegistry.h"
#include "core/hotkeys/HotkeySpec.h"

#include <QHash>
#include <QObject>
#include <functional>

namespace kestrum {

class GlobalHotkeyBackend;
class UserDefaults;

// Holds the six hot-key combinations, keeps them in the user defaults under
// "hotkey.<action>" and registers them as global hot keys through a
// HotkeyRegistry. Recording a new combination is its HotkeyRecorder's job.
// One instance per process, made by the application. Main thread only.
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    using HotkeyAction = kestrum::HotkeyAction;
    using HotkeyChangeResult = kestrum::HotkeyChangeResult;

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

    // The recording of a new combination, driven by the settings window.
    HotkeyRecorder& recorder() { return m_recorder; }
    const HotkeyRecorder& recorder() const { return m_recorder; }

signals:
    void specChanged(HotkeyAction action, const HotkeySpec& spec);
    // The action's combination could not be grabbed (another application
    // holds it, or the key is missing). Announced once per combination, after
    // the change that caused it; the registration is retried meanwhile.
    void registrationFailed(HotkeyAction action, const HotkeySpec& spec);
    // Which combinations are in force changed (see isRegistered).
    void registrationsChanged();

private:
    UserDefaults& m_defaults;
    QHash<HotkeyAction, HotkeySpec> m_specs;
    HotkeyRegistry m_registry;
    HotkeyRecorder m_recorder;
};

} // namespace kestrum
