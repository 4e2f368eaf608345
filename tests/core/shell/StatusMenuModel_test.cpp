/*
 * Checks the status menu as plain data: which entries it has and in what order, their titles in
 * the chosen language, the shortcut text beside them and when a settings change calls for a new
 * menu. The model is built in one call from a language and two hotkeys; a second function decides
 * from the changed keys whether to build again.
 */
#include "core/shell/StatusMenuModel.h"

#include "core/hotkeys/HotkeyAction.h"
#include "core/l10n/L10n.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(StatusMenuModelTest, NineEntriesInOrderWithTheirCommands)
{
    const HotkeySpec settings = defaultSpec(HotkeyAction::openSettings);
    const HotkeySpec library = defaultSpec(HotkeyAction::hudToggle);
    const QList<StatusMenuEntry> menu = buildStatusMenuModel(AppLanguage::en, settings, library);
    ASSERT_EQ(menu.size(), 9);

    // Separators carry an empty key and the command none, and they take up an index like any
    // entry: openLibrary is at 2, statistics at 4 and quit at 8.
    const struct {
        bool separator;
        const char* key;
        StatusMenuCommand command;
    } expected[] = {
        {false, "settingsMenuTitle", StatusMenuCommand::showSettings},
        {true, "", StatusMenuCommand::none},
        {false, "openLibrary", StatusMenuCommand::toggleLibrary},
        {true, "", StatusMenuCommand::none},
        {false, "statistics", StatusMenuCommand::showStatistics},
        {false, "manageBackups", StatusMenuCommand::showBackupManagement},
        {false, "aboutAppMenu", StatusMenuCommand::showAbout},
        {true, "", StatusMenuCommand::none},
        {false, "quit", StatusMenuCommand::quit},
    };
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(menu[i].separator, expected[i].separator) << i;
        EXPECT_EQ(menu[i].titleKey, QString::fromLatin1(expected[i].key)) << i;
        EXPECT_EQ(menu[i].command, expected[i].command) << i;
        if (!expected[i].separator) {
            EXPECT_EQ(menu[i].title, L10n::text(menu[i].titleKey, AppLanguage::en)) << i;
        }
    }
    EXPECT_EQ(menu[0].shortcutText, settings.displayText());
    EXPECT_EQ(menu[2].shortcutText, library.displayText());
    EXPECT_TRUE(menu[4].shortcutText.isEmpty());
    // Neither hotkey passed in belongs to quit, so this text is the model's own.
    EXPECT_EQ(menu[8].shortcutText, QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(menu[8].title, QStringLiteral("Quit Kestrum"));
}

TEST(StatusMenuModelTest, TitlesFollowTheLanguage)
{
    const QList<StatusMenuEntry> menu = buildStatusMenuModel(AppLanguage::de, defaultSpec(HotkeyAction::openSettings),
                                                             defaultSpec(HotkeyAction::hudToggle));
    EXPECT_EQ(menu[0].title, L10n::text(QStringLiteral("settingsMenuTitle"), AppLanguage::de));
    // Compared with the English title, so a German text that fell back to English would fail here.
    EXPECT_NE(menu[8].title, L10n::text(QStringLiteral("quit"), AppLanguage::en));
}

TEST(StatusMenuModelTest, RecordedCombinationShowsBesideItsEntry)
{
    const HotkeySpec settings{35, hotkeymodifierbits::control | hotkeymodifierbits::option, QStringLiteral("P")};
    const HotkeySpec library{49, hotkeymodifierbits::option, QStringLiteral("Space")};
    const QList<StatusMenuEntry> menu = buildStatusMenuModel(AppLanguage::en, settings, library);
    // Ctrl comes before Alt, followed by the key name from the spec.
    EXPECT_EQ(menu[0].shortcutText, QStringLiteral("Ctrl+Alt+P"));
    EXPECT_EQ(menu[2].shortcutText, QStringLiteral("Alt+Space"));
}

TEST(StatusMenuModelTest, RebuildOnlyForLanguageOrHotkeyChanges)
{
    // No keys at all also calls for a rebuild. One matching key in a list is enough, and the match
    // is strict: hotkeys lacks the dot after hotkey, and AppLanguage differs from appLanguage in
    // case.
    const struct {
        QStringList keys;
        bool rebuild;
    } cases[] = {
        {{}, true},
        {{QStringLiteral("appLanguage")}, true},
        {{QStringLiteral("hotkey.copyPrompt")}, true},
        {{QStringLiteral("sidebarTagsExpanded"), QStringLiteral("hotkey.openSettings")}, true},
        {{QStringLiteral("sidebarTagsExpanded")}, false},
        {{QStringLiteral("tagColors"), QStringLiteral("kestrum_color_version")}, false},
        {{QStringLiteral("hotkeys")}, false},
        {{QStringLiteral("AppLanguage")}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusMenuNeedsRebuild(c.keys), c.rebuild) << c.keys.join(',').toStdString();
}
