/*
 * Keeps one combination per action in memory, backed by the user defaults, and is where a
 * combination gets changed. The constructor fills the table; the registry reads it back through a
 * callback whenever it registers, so the table has to be updated before any re-registration. A
 * change passes validation and a conflict check first, then goes to the table, the listeners, the
 * defaults and finally the registry. The registration calls are passed straight on to the
 * registry.
 */
#include "HotkeyManager.h"

#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/settings/UserDefaults.h"

#include <QPointer>

namespace kestrum {

namespace {

// A QPointer goes null by itself when the manager is destroyed, so nothing has to clear it.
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
    , m_recorder(*this)
{
    for (HotkeyAction action : kLoadOrder)
        m_specs.insert(action, load(m_defaults, userDefaultsKey(action), defaultSpec(action)));
    connect(&m_registry, &HotkeyRegistry::registrationFailed, this, &HotkeyManager::registrationFailed);
    connect(&m_registry, &HotkeyRegistry::registrationsChanged, this, &HotkeyManager::registrationsChanged);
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
    // Only a byte array counts as stored JSON; the same text kept as a string gives the fallback.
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
    // Checked before anything is written, so a refused change leaves table, defaults and grabs as
    // they were.
    for (HotkeyAction other : allHotkeyActions()) {
        if (other != action && spec(other) == newSpec)
            return HotkeyChangeResult::conflict(newSpec, other);
    }

    // The registry's callback reads this table, so a reapply before the insert would grab the old
    // combination again.
    m_specs.insert(action, newSpec);
    emit specChanged(action, newSpec);
    persist(m_defaults, newSpec, userDefaultsKey(action));
    // A new combination gets its own failure notice.
    m_registry.forgetReportedFailure(action);
    // During a recording the registry is suspended, and grabbing here would undo that; the
    // recorder resumes it after this call, which registers the new combination.
    if (!m_registry.hotkeysSuspended())
        m_registry.reapplyHotkeys();
    return HotkeyChangeResult::saved(newSpec);
}

} // namespace kestrum
