#pragma once

#include "core/shell/StatusMenuModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace kestrum {

class TrayHostMonitor;

// The tray icon and its menu. The menu is replaced as a whole on every
// rebuild; a left click opens it as a right click does. Without a tray host
// the icon waits: it docks when `hosts` reports a tray (a panel that starts
// after the application). The menu exists either way.
class StatusTrayItem : public QObject {
    Q_OBJECT
public:
    // `hosts` may be null: then only a tray present at `show()` is used.
    explicit StatusTrayItem(TrayHostMonitor* hosts = nullptr, QObject* parent = nullptr);
    ~StatusTrayItem() override;

    void setMenuModel(const QList<StatusMenuEntry>& entries);
    // Shows the icon now when a tray host exists, else as soon as one
    // appears; returns whether it is shown now.
    bool show();

    QMenu* menu() const { return m_menu.get(); }
    bool isVisible() const;

signals:
    void commandTriggered(StatusMenuCommand command);
    // The icon was docked into a tray that appeared after `show()`.
    void dockedLate();

private:
    void trayHostAppeared();
    void openMenuAtPointer();

    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_menu;
    QPointer<TrayHostMonitor> m_hosts;
    bool m_wanted = false;
    // Shown while no tray existed: Qt made no icon window then, and will not
    // make one when a tray appears. Once it has one, Qt follows tray changes.
    bool m_waitingForTray = false;
};

} // namespace kestrum
