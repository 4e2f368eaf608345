#pragma once

#include "core/shell/StatusMenuModel.h"

#include <QList>
#include <QObject>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace kestrum {

// The tray icon and its menu. The menu is replaced as a whole on every
// rebuild. Without a tray host the icon is not shown; the menu still exists.
class StatusTrayItem : public QObject {
    Q_OBJECT
public:
    explicit StatusTrayItem(QObject* parent = nullptr);
    ~StatusTrayItem() override;

    void setMenuModel(const QList<StatusMenuEntry>& entries);
    // Shows the icon when a tray host exists; returns whether it is shown.
    bool show();

    QMenu* menu() const { return m_menu.get(); }
    bool isVisible() const;

signals:
    void commandTriggered(StatusMenuCommand command);

private:
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace kestrum
