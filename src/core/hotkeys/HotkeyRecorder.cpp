/*
 * Runs a recording as a small state machine: a set action means recording, and the live modifiers
 * and key mirror the latest key events for display. Starting suspends the global hot keys, and
 * cancelRecording is the common exit that resumes them. An accepted key press is not saved at once
 * but queued as a commit, stamped with an event count that tells whether it is still the latest.
 */
#include "HotkeyRecorder.h"

#include "core/hotkeys/HotkeyKeyTable.h"
#include "core/hotkeys/HotkeyManager.h"

namespace kestrum {

HotkeyRecorder::HotkeyRecorder(HotkeyManager& manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{
}

void HotkeyRecorder::toggleRecording(HotkeyAction action)
{
    // Read first, because cancelRecording clears the action.
    const bool wasThisAction = m_action == action;
    cancelRecording();
    if (wasThisAction)
        return;
    m_manager.registry().suspendGlobalHotkeys();
    m_action = action;
    ++m_eventCount;
    emit recordingChanged();
}

void HotkeyRecorder::cancelRecording()
{
    if (!m_action)
        return;
    m_action.reset();
    m_liveModifiers = 0;
    m_liveKey.reset();
    m_manager.registry().resumeGlobalHotkeys();
    emit recordingChanged();
}

void HotkeyRecorder::setLiveState(quint64 modifiers, std::optional<QString> key)
{
    if (m_liveModifiers == modifiers && m_liveKey == key)
        return;
    m_liveModifiers = modifiers;
    m_liveKey = std::move(key);
    emit recordingChanged();
}

bool HotkeyRecorder::handleRecordingModifiers(quint64 modifierBits)
{
    if (!m_action)
        return false;
    setLiveState(modifierBits & hotkeymodifierbits::all, m_liveKey);
    return true;
}

bool HotkeyRecorder::handleRecordingKeyPress(std::optional<quint16> keyCode, quint64 modifierBits)
{
    if (!m_action)
        return false;
    const quint64 mods = modifierBits & hotkeymodifierbits::all;
    if (keyCode == HotkeyKeyTable::escapeKeyCode && mods == 0) {
        cancelRecording();
        return true;
    }
    // Not consumed, so a plain key goes on to the window and the recording continues.
    if (mods == 0 || !keyCode)
        return false;
    const std::optional<QString> symbol = HotkeyKeyTable::symbolForKeyCode(*keyCode);
    if (!symbol)
        return false;

    setLiveState(mods, symbol);
    // Starting a first recording makes the count 1; two quick presses make it 2 and 3, so the
    // commit stamped 2 finds 3 and gives up.
    const quint64 generation = ++m_eventCount;
    const HotkeySpec recorded{*keyCode, mods, *symbol};
    const HotkeyAction action = *m_action;
    QMetaObject::invokeMethod(
        this, [this, generation, recorded, action] { commit(generation, recorded, action); }, Qt::QueuedConnection);
    return true;
}

std::optional<quint16> HotkeyRecorder::keyCodeOfNativeKey(quint32 nativeScanCode, bool* known) const
{
    // Scan code 0 is never looked up and leaves the key unknown.
    const QByteArray place = nativeScanCode ? m_manager.registry().keyNameOfNativeKey(nativeScanCode) : QByteArray();
    if (known)
        *known = !place.isEmpty();
    if (place.isEmpty())
        return std::nullopt;
    return HotkeyKeyTable::keyCodeForKeyName(place);
}

void HotkeyRecorder::commit(quint64 generation, HotkeySpec recorded, HotkeyAction action)
{
    // A later key press or a new recording supersedes this one.
    if (generation != m_eventCount)
        return;
    // Saved while still suspended, so the resume inside cancelRecording registers the new
    // combination straight away.
    const HotkeyChangeResult result = m_manager.setHotkey(recorded, action);
    cancelRecording();
    emit hotkeyChangeFinished(action, result);
}

} // namespace kestrum
