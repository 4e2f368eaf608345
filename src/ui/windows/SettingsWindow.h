#pragma once

#include "core/hotkeys/HotkeyManager.h"
#include "ui/windows/SecondaryWindow.h"

#include <QPointer>

namespace kestrum {

// The settings window. A hot-key recording never outlives it: whenever the
// window hides (closed by the user or by code) or is destroyed, a running
// recording is cancelled, which gives the global hot keys back.
class SettingsWindow : public SecondaryWindow {
    Q_OBJECT
public:
    // `hotkeys` may be null (no hot keys on this display).
    explicit SettingsWindow(HotkeyManager* hotkeys, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    HotkeyManager* hotkeys() const { return m_hotkeys; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void endRecording();

    QPointer<HotkeyManager> m_hotkeys;
};

} // namespace kestrum
