#pragma once

#include "core/hotkeys/HotkeySpec.h"
#include "core/settings/AppLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrum {

// The commands of the status menu.
enum class StatusMenuCommand { none, showSettings, toggleLibrary, showStatistics, showBackupManagement, showAbout, quit };

// One row of the status menu: a separator, or a command with its title and
// the hot key shown beside it (display only; the global hot key does the work).
struct StatusMenuEntry {
    bool separator = false;
    QString titleKey;
    QString title;
    StatusMenuCommand command = StatusMenuCommand::none;
    QString shortcutText;

    friend bool operator==(const StatusMenuEntry&, const StatusMenuEntry&) = default;
};

// The status menu's nine rows, in order, in `language`. The settings and
// library rows show the current combinations of their hot keys; quit shows
// "Ctrl+Q".
QList<StatusMenuEntry> buildStatusMenuModel(AppLanguage language, const HotkeySpec& openSettings,
                                            const HotkeySpec& hudToggle);

// Whether a change of these user-defaults keys must rebuild the menu: an
// empty list always does; otherwise only "appLanguage" or a "hotkey." key.
bool statusMenuNeedsRebuild(const QStringList& changedKeys);

} // namespace kestrum
