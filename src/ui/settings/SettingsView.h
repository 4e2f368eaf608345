#pragma once

#include "core/hotkeys/HotkeyAction.h"
#include "core/settings/AppLanguage.h"
#include "core/settings/AutostartEntry.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

class QAbstractButton;
class QLabel;

namespace kestrum {

class AILanguageSupportService;
class AILanguagesSheet;
class GreenRedToggle;
class HotkeyManager;
class LaunchAtLoginModel;
class SettingsRow;

// The content of the settings window: launch at login, the six hot-key
// rows, the row that opens the languages sheet, and the about block. Every
// change takes effect at once; the texts follow "appLanguage".
class SettingsView : public QScrollArea {
    Q_OBJECT
public:
    // `hotkeys` and `languages` may be null (no hot keys on this display, no
    // language service): their rows are then left out.
    SettingsView(HotkeyManager* hotkeys, AILanguageSupportService* languages, AutostartEntry autostart,
        QWidget* parent = nullptr);
    ~SettingsView() override;

    LaunchAtLoginModel& launchAtLogin() { return *m_launchAtLogin; }
    GreenRedToggle* launchSwitch() const { return m_switch; }
    // The failure of the last launch-at-login change; hidden after a success.
    QLabel* launchError() const { return m_launchError; }
    QAbstractButton* languagesButton() const { return m_languagesButton; }
    // The open languages sheet, if any.
    AILanguagesSheet* languagesSheet() const;
    QLabel* aboutSubtitle() const { return m_subtitle; }

    // "Kestrum · Version 1.2 · Beta": the version from the application, "1.0"
    // when it has none.
    static QString aboutSubtitleText(const QString& version, AppLanguage language);
    static QString applicationVersion();

    void openLanguagesSheet();

private:
    void retranslate();

    AILanguageSupportService* m_languages;
    LaunchAtLoginModel* m_launchAtLogin;
    GreenRedToggle* m_switch = nullptr;
    SettingsRow* m_launchRow = nullptr;
    QLabel* m_launchError = nullptr;
    QList<std::pair<HotkeyAction, SettingsRow*>> m_hotkeyRows;
    SettingsRow* m_languagesRow = nullptr;
    QAbstractButton* m_languagesButton = nullptr;
    QLabel* m_subtitle = nullptr;
    QPointer<AILanguagesSheet> m_sheet;
};

} // namespace kestrum
