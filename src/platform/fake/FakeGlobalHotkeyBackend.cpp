#include "FakeGlobalHotkeyBackend.h"

namespace kestrum {

HotkeyGrabResult FakeGlobalHotkeyBackend::registerHotkey(quint32 id, quint32 keysym, HotkeyModifiers modifiers)
{
    m_attempts << id;
    m_registered.remove(id);
    const Combination combination{keysym, modifiers};
    if (m_taken.contains(combination))
        return HotkeyGrabResult::Refused;
    for (const Combination& held : std::as_const(m_registered)) {
        if (held == combination)
            return HotkeyGrabResult::Refused;
    }
    m_registered.insert(id, combination);
    return HotkeyGrabResult::Registered;
}

void FakeGlobalHotkeyBackend::unregisterHotkey(quint32 id)
{
    m_registered.remove(id);
}

void FakeGlobalHotkeyBackend::setTaken(quint32 keysym, HotkeyModifiers modifiers, bool taken)
{
    const Combination combination{keysym, modifiers};
    m_taken.removeAll(combination);
    if (taken)
        m_taken << combination;
}

bool FakeGlobalHotkeyBackend::press(quint32 keysym, HotkeyModifiers modifiers)
{
    const Combination combination{keysym, modifiers};
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        if (*it == combination) {
            emit activated(it.key());
            return true;
        }
    }
    return false;
}

} // namespace kestrum
