#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyChangeResult.h"

#include <QObject>
#include <QString>
#include <optional>

namespace kestrum {

class HotkeyManager;

// The recording of a new combination for one action: the settings window
// starts and stops it, HotkeyRecordingMonitor feeds it the key events, and
// an accepted key press is handed to the manager's `setHotkey`. While it
// records, every global hot key is taken down; every way out brings them
// back. Part of its HotkeyManager. Main thread only.
class HotkeyRecorder : public QObject {
    Q_OBJECT
public:
    explicit HotkeyRecorder(HotkeyManager& manager, QObject* parent = nullptr);

    // A click on an action's row: stops the recording of that action, or
    // (for any other action) moves the recording there.
    void toggleRecording(HotkeyAction action);
    // Ends a recording without a change (Escape, the settings view going
    // away). Does nothing when idle.
    void cancelRecording();
    std::optional<HotkeyAction> recordingAction() const { return m_action; }
    quint64 recordingLiveModifiers() const { return m_liveModifiers; }
    std::optional<QString> recordingLiveKey() const { return m_liveKey; }

    // Key events while recording, already translated into stored form. Both
    // return true when the event is consumed (must not reach a window).
    bool handleRecordingModifiers(quint64 modifierBits);
    // `keyCode` is the key table's code of the pressed key, none when the key
    // is not in the table. Escape alone cancels; with a modifier it is a key
    // like any other.
    bool handleRecordingKeyPress(std::optional<quint16> keyCode, quint64 modifierBits);

    // The key table's code of the key behind a key event's native scan code,
    // read by its place on the keyboard whatever the layout. None when the
    // key is outside the table; `known` tells whether the keyboard knew the
    // scan code at all (false without a backend or for a synthetic event).
    std::optional<quint16> keyCodeOfNativeKey(quint32 nativeScanCode, bool* known) const;

signals:
    // recordingAction, recordingLiveModifiers or recordingLiveKey changed.
    void recordingChanged();
    // A recorded key press reached the commit: the change was tried (and
    // perhaps saved) and the recording ended.
    void hotkeyChangeFinished(HotkeyAction action, const HotkeyChangeResult& result);

private:
    void commit(quint64 generation, HotkeySpec spec, HotkeyAction action);
    void setLiveState(quint64 modifiers, std::optional<QString> key);

    HotkeyManager& m_manager;
    std::optional<HotkeyAction> m_action;
    quint64 m_liveModifiers = 0;
    std::optional<QString> m_liveKey;
    quint64 m_eventCount = 0;
};

} // namespace kestrum
