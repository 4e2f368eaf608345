#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/hotkeys/HotkeyManager.h"

#include <QPointer>
#include <QPushButton>

namespace kestrum {

// The control of one hot-key row in the settings: shows the action's
// combination; a click starts recording a new one (a second click stops,
// and a click on another row moves the recording there). While its action
// is recorded it shows the modifiers as the user holds them and is shown
// pressed. The key events themselves reach the recorder through the
// application's HotkeyRecordingMonitor. A combination that is not in force
// (refused by the system) is marked.
class HotkeyRecorderButton : public QPushButton {
    Q_OBJECT
public:
    HotkeyRecorderButton(HotkeyManager& manager, HotkeyAction action, QWidget* parent = nullptr);

    HotkeyAction action() const { return m_action; }
    bool isRecording() const;
    // The combination is not in force: the system refused it (another
    // application holds it) and it waits for a retry. Shown with an orange
    // frame and a tooltip that says so.
    bool isRefused() const { return m_refused; }

    QSize sizeHint() const override { return {264, 32}; }
    // Narrower when a long title needs the room.
    QSize minimumSizeHint() const override { return {200, 32}; }

protected:
    // The combination as key caps; a held key lights up while recording.
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<HotkeyManager> m_manager;
    HotkeyAction m_action;
    bool m_refused = false;
};

} // namespace kestrum
