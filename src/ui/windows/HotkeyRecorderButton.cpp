#include "HotkeyRecorderButton.h"

#include "core/hotkeys/HotkeyManager.h"
#include "core/shell/HotkeyRecordingDisplay.h"

namespace kestrum {

HotkeyRecorderButton::HotkeyRecorderButton(HotkeyManager& manager, HotkeyAction action, QWidget* parent)
    : QPushButton(parent)
    , m_manager(&manager)
    , m_action(action)
{
    setCheckable(true);
    // A click must not give it the keyboard: a plain Space would press it
    // again and end the recording.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_manager)
            m_manager->toggleRecording(m_action);
        refresh();
    });
    connect(&manager, &HotkeyManager::recordingChanged, this, &HotkeyRecorderButton::refresh);
    connect(&manager, &HotkeyManager::specChanged, this, &HotkeyRecorderButton::refresh);
    refresh();
}

bool HotkeyRecorderButton::isRecording() const
{
    return m_manager && m_manager->recordingAction() == m_action;
}

void HotkeyRecorderButton::refresh()
{
    if (!m_manager)
        return;
    const HotkeySpec stored = m_manager->spec(m_action);
    const bool recording = isRecording();
    const HotkeySpec shown = recording
        ? recordingDisplaySpec(stored, m_manager->recordingLiveModifiers(), m_manager->recordingLiveKey())
        : stored;
    // Key names such as "&" must not turn into mnemonics.
    QString text = shown.displayText();
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    setText(text);
    setChecked(recording);
}

} // namespace kestrum
