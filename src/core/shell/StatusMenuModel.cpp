/*
 * Builds the status menu as plain values and decides when those values are out of date. Titles
 * depend on the language and two shortcuts on the hot keys passed in, so a change to either kind
 * of setting calls for a new build.
 */
#include "core/shell/StatusMenuModel.h"

#include "core/l10n/L10n.h"

namespace kestrum {

QList<StatusMenuEntry> buildStatusMenuModel(AppLanguage language, const HotkeySpec& openSettings,
                                            const HotkeySpec& hudToggle)
{
    const auto item = [language](const char* key, StatusMenuCommand command, const QString& shortcut) {
        StatusMenuEntry entry;
        entry.titleKey = QString::fromLatin1(key);
        entry.title = L10n::text(entry.titleKey, language);
        entry.command = command;
        entry.shortcutText = shortcut;
        return entry;
    };
    // One separator value is copied into three places, so the separator rows compare equal.
    StatusMenuEntry separator;
    separator.separator = true;

    return {
        item("settingsMenuTitle", StatusMenuCommand::showSettings, openSettings.displayText()),
        separator,
        item("openLibrary", StatusMenuCommand::toggleLibrary, hudToggle.displayText()),
        separator,
        item("statistics", StatusMenuCommand::showStatistics, {}),
        item("manageBackups", StatusMenuCommand::showBackupManagement, {}),
        item("aboutAppMenu", StatusMenuCommand::showAbout, {}),
        separator,
        item("quit", StatusMenuCommand::quit, QStringLiteral("Ctrl+Q")),
    };
}

bool statusMenuNeedsRebuild(const QStringList& changedKeys)
{
    // An empty list names no key to rule out, so it counts as a possible change to anything.
    if (changedKeys.isEmpty())
        return true;
    for (const QString& key : changedKeys) {
        // The dot is part of the prefix: "hotkey.x" matches, "hotkeyx" does not.
        if (key == QLatin1String("appLanguage") || key.startsWith(QLatin1String("hotkey.")))
            return true;
    }
    return false;
}

} // namespace kestrum
