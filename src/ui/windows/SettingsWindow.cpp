/*
 * Hosts the settings at a resizable 520 by 480 and cancels a running hot-key recording when the
 * window hides or is destroyed.
 */
#include "SettingsWindow.h"

#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/L10n.h"
#include "core/settings/AppLanguage.h"

namespace kestrum {

namespace {

SecondaryWindow::Options settingsOptions()
{
    SecondaryWindow::Options options;
    options.titleKey = QStringLiteral("settingsWindowTitle");
    options.size = QSize(520, 480);
    options.resizable = true;
    return options;
}

} // namespace

SettingsWindow::SettingsWindow(HotkeyManager* hotkeys, QWidget* parent)
    : SecondaryWindow(settingsOptions(), parent)
    , m_hotkeys(hotkeys)
{
}

SettingsWindow::~SettingsWindow()
{
    // A hide from the base destructors would no longer reach this class's hideEvent(), so the
    // recording is ended here as well.
    endRecording();
}

void SettingsWindow::hideEvent(QHideEvent* event)
{
    SecondaryWindow::hideEvent(event);
    endRecording();
}

void SettingsWindow::endRecording()
{
    if (m_hotkeys)
        m_hotkeys->recorder().cancelRecording();
}

} // namespace kestrum
