#pragma once

#include "core/settings/AppLanguage.h"

#include <QWidget>

class QMenu;

namespace kestrum {

class SidebarIconButton;

// The foot of the sidebar: settings, backups, the language globe (a menu
// of the six interface languages, each in its own name, the current one
// checked) and statistics.
class SidebarBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit SidebarBottomBar(QWidget* parent = nullptr);

    void setLanguage(AppLanguage language);

    SidebarIconButton* settingsButton() const { return m_settings; }
    SidebarIconButton* backupButton() const { return m_backup; }
    SidebarIconButton* globeButton() const { return m_globe; }
    SidebarIconButton* statisticsButton() const { return m_statistics; }
    QMenu* languageMenu() const { return m_menu; }

    // The languages in menu order with their own names.
    static QList<std::pair<AppLanguage, QString>> languageNames();

signals:
    void settingsClicked();
    void backupsClicked();
    void statisticsClicked();
    void languageChosen(AppLanguage language);

private:
    SidebarIconButton* m_settings = nullptr;
    SidebarIconButton* m_backup = nullptr;
    SidebarIconButton* m_globe = nullptr;
    SidebarIconButton* m_statistics = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace kestrum
