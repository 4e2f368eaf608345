/*
 * Keeps a table of id to combination and answers grabs from it and from the list of taken
 * combinations. A combination belongs to at most one id, since registering refuses one that is
 * already held. Presses and losses are turned into signals synchronously, inside the call that
 * simulates them.
 */
#include "FakeGlobalHotkeyBackend.h"

namespace kestrum {

HotkeyGrabResult FakeGlobalHotkeyBackend::registerHotkey(quint32 id, const QByteArray& keyName,
                                                         HotkeyModifiers modifiers)
{
    m_attempts << id;
    // The id's old combination goes first, so registering the same one again succeeds. A refused
    // attempt therefore leaves the id with nothing registered.
    m_registered.remove(id);
    const Combination combination{keyName, modifiers};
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

QByteArray FakeGlobalHotkeyBackend::keyNameOfNativeKey(quint32 nativeScanCode) const
{
    return m_nativeKeys.value(nativeScanCode);
}

void FakeGlobalHotkeyBackend::setTaken(const QByteArray& keyName, HotkeyModifiers modifiers, bool taken)
{
    const Combination combination{keyName, modifiers};
    // Removing first keeps a single entry however often a combination is marked.
    m_taken.removeAll(combination);
    if (taken)
        m_taken << combination;
}

void FakeGlobalHotkeyBackend::setNativeKey(quint32 nativeScanCode, const QByteArray& keyName)
{
    m_nativeKeys.insert(nativeScanCode, keyName);
}

bool FakeGlobalHotkeyBackend::press(const QByteArray& keyName, HotkeyModifiers modifiers)
{
    const Combination combination{keyName, modifiers};
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        if (*it == combination) {
            emit activated(it.key());
            return true;
        }
    }
    return false;
}

void FakeGlobalHotkeyBackend::loseRegistration(quint32 id, HotkeyGrabResult result)
{
    // The entry is gone before the signal, so a slot may register the id again. An unknown id
    // emits nothing.
    if (m_registered.remove(id))
        emit registrationLost(id, result);
}

} // namespace kestrum
