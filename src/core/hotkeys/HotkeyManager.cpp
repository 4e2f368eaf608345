#include "HotkeyManager.h"

#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/settings/UserDefaults.h"

#include <QPointer>

namespace kestrum {

namespace {

QPointer<HotkeyManager>& sharedInstance()
{
    static QPointer<HotkeyManager> instance;
    return instance;
}

// The order in which the six are read at start.
constexpr HotkeyAction kLoadOrder[] = {
    HotkeyAction::copyPrompt, HotkeyAction::copyTextPhoto, HotkeyAction::screenCapture,
    HotkeyAction::hudToggle,  HotkeyAction::hudDismiss,    HotkeyAction::openSettings,
};

} // namespace

HotkeyManager::HotkeyManager(UserDefaults& defaults, GlobalHotkeyBackend* backend, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_registry(backend, [this](HotkeyAction a) { return spec(a); })
{
    for (HotkeyAction action : kLoadOrder)
        m_specs.insert(action, load(m_defaults, userDefaultsKey(action), defaultSpec(action)));
    connect(&m_registry, &HotkeyRegistry::registrationFailed, this, &HotkeyManager::registrationFailed);
    sharedInstance() = this;
}

HotkeyManager::~HotkeyManager() = default;

HotkeyManager* HotkeyManager::shared()
{
    return sharedInstance().data();
}

HotkeySpec HotkeyManager::spec(HotkeyAction action) const
{
    return m_specs.value(action, defaultSpec(action));
}

QStringList HotkeyManager::modifierSymbols(quint64 modifiers)
{
    return kestrum::modifierSymbols(modifiers);
}

HotkeySpec HotkeyManager::load(const UserDefaults& defaults, const QString& key, const HotkeySpec& fallback)
{
    const QVariant stored = defaults.value(key);
    if (stored.typeId() != QMetaType::QByteArray)
        return fallback;
    const std::optional<HotkeySpec> spec = HotkeySpec::fromJson(stored.toByteArray());
    if (!spec || !spec->isUsable())
        return fallback;
    return *spec;
}

void HotkeyManager::persist(UserDefaults& defaults, const HotkeySpec& spec, const QString& key)
{
    defaults.setValue(key, spec.toJson());
}

void HotkeyManager::registerAction(HotkeyAction action, std::function<void()> handler)
{
    m_registry.registerAction(action, std::move(handler));
}

void HotkeyManager::reapplyHotkeys()
{
    m_registry.reapplyHotkeys();
}

void HotkeyManager::suspendGlobalHotkeys()
{
    m_registry.suspendGlobalHotkeys();
}

bool HotkeyManager::hotkeysSuspended() const
{
    return m_registry.hotkeysSuspended();
}

bool HotkeyManager::isRegistered(HotkeyAction action) const
{
    return m_registry.isRegistered(action);
}

HotkeyChangeResult HotkeyManager::setHotkey(const HotkeySpec& newSpec, HotkeyAction action)
{
    // No modifier, or a key the next start could not read back.
    if (modifierSymbols(newSpec.modifiers).isEmpty() || !newSpec.isUsable())
        return HotkeyChangeResult::cancelled();
    if (newSpec == spec(action))
        return HotkeyChangeResult::cancelled();
    for (HotkeyAction other : allHotkeyActions()) {
        if (other != action && spec(other) == newSpec)
            return HotkeyChangeResult::conflict(newSpec, other);
    }

    m_specs.insert(action, newSpec);
    emit specChanged(action, newSpec);
    persist(m_defaults, newSpec, userDefaultsKey(action));
    // A new combination gets its own failure notice.
    m_registry.forgetReportedFailure(action);
    if (!m_registry.hotkeysSuspended())
        m_registry.reapplyHotkeys();
    return HotkeyChangeResult::saved(newSpec);
}

void HotkeyManager::toggleRecording(HotkeyAction action)
{
    const bool wasThisAction = m_recordingAction == action;
    cancelRecording();
    if (wasThisAction)
        return;
    m_registry.suspendGlobalHotkeys();
    m_recordingAction = action;
    ++m_recordingEventCount;
    emit recordingChanged();
}

void HotkeyManager::cancelRecording()
{
    if (!m_recordingAction)
        return;
    m_recordingAction.reset();
    m_recordingLiveModifiers = 0;
    m_recordingLiveKey.reset();
    m_registry.resumeGlobalHotkeys();
    emit recordingChanged();
}

void HotkeyManager::setLiveState(quint64 modifiers, std::optional<QString> key)
{
    if (m_recordingLiveModifiers == modifiers && m_recordingLiveKey == key)
        return;
    m_recordingLiveModifiers = modifiers;
    m_recordingLiveKey = std::move(key);
    emit recordingChanged();
}

bool HotkeyManager::handleRecordingModifiers(quint64 modifierBits)
{
    if (!m_recordingAction)
        return false;
    setLiveState(modifierBits & hotkeymodifierbits::all, m_recordingLiveKey);
    return true;
}

bool HotkeyManager::handleRecordingKeyPress(std::optional<quint16> keyCode, quint64 modifierBits)
{
    if (!m_recordingAction)
        return false;
    const quint64 mods = modifierBits & hotkeymodifierbits::all;
    if (keyCode == HotkeyKeyTable::escapeKeyCode && mods == 0) {
        cancelRecording();
        return true;
    }
    if (mods == 0 || !keyCode)
        return false;
    const std::optional<QString> symbol = HotkeyKeyTable::symbolForKeyCode(*keyCode);
    if (!symbol)
        return false;

    setLiveState(mods, symbol);
    const quint64 generation = ++m_recordingEventCount;
    const HotkeySpec recorded{*keyCode, mods, *symbol};
    const HotkeyAction action = *m_recordingAction;
    QMetaObject::invokeMethod(
        this, [this, generation, recorded, action] { commitRecording(generation, recorded, action); },
        Qt::QueuedConnection);
    return true;
}

void HotkeyManager::commitRecording(quint64 generation, HotkeySpec recorded, HotkeyAction action)
{
    // A later key press or a new recording supersedes this one.
    if (generation != m_recordingEventCount)
        return;
    const HotkeyChangeResult result = setHotkey(recorded, action);
    cancelRecording();
    if (m_onHotkeyChange)
        m_onHotkeyChange(action, result);
}

} // namespace kestrum
