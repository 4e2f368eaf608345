/*
 * Implements deferred registration on top of the backend's own registerHotkey.
 */
#include "GlobalHotkeyBackend.h"

namespace kestrum {

GlobalHotkeyBackend::~GlobalHotkeyBackend() = default;

void GlobalHotkeyBackend::registerHotkeyLater(quint32 id, const QByteArray& keyName, HotkeyModifiers modifiers)
{
    const HotkeyGrabResult result = registerHotkey(id, keyName, modifiers);
    // With `this` as context, destroying the backend first discards the queued answer.
    QMetaObject::invokeMethod(
        this, [this, id, result] { emit registrationAnswered(id, result); }, Qt::QueuedConnection);
}

} // namespace kestrum
