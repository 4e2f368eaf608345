#include "ui/shell/StatusTrayItem.h"

#include "platform/TrayHostMonitor.h"
#include "ui/theme/KestrumMenuBarLogo.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kestrum {

StatusTrayItem::StatusTrayItem(TrayHostMonitor* hosts, QObject* parent)
    : QObject(parent)
    , m_tray(std::make_unique<QSystemTrayIcon>(KestrumMenuBarLogo::icon()))
    , m_hosts(hosts)
{
    m_tray->setToolTip(QStringLiteral("Kestrum"));
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The right button opens the context menu by itself. A left click soon
        // after another one at the same place arrives as a double click.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            openMenuAtPointer();
    });
    if (hosts)
        connect(hosts, &TrayHostMonitor::trayHostAppeared, this, &StatusTrayItem::trayHostAppeared);
}

StatusTrayItem::~StatusTrayItem() = default;

void StatusTrayItem::setMenuModel(const QList<StatusMenuEntry>& entries)
{
    auto menu = std::make_unique<QMenu>();
    for (const StatusMenuEntry& entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        // "&" would become a mnemonic; "\t" puts the hot key in the shortcut column.
        QString text = entry.title;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        if (!entry.shortcutText.isEmpty())
            text += QLatin1Char('\t') + entry.shortcutText;
        QAction* action = menu->addAction(text);
        action->setData(static_cast<int>(entry.command));
        const StatusMenuCommand command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
    }
    m_tray->setContextMenu(menu.get());
    m_menu = std::move(menu);
}

bool StatusTrayItem::show()
{
    m_wanted = true;
    m_waitingForTray = !QSystemTrayIcon::isSystemTrayAvailable();
    if (m_waitingForTray)
        return false;
    m_tray->show();
    return m_tray->isVisible();
}

bool StatusTrayItem::isVisible() const
{
    return m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusTrayItem::trayHostAppeared()
{
    // An icon that already docked is moved to a new tray by Qt itself; making
    // it again would only race the tray over the old window.
    if (!m_wanted || !m_waitingForTray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_waitingForTray = false;
    // Qt docks only when shown with a tray present; showing again after a
    // hide makes it look for the new tray.
    m_tray->hide();
    m_tray->show();
    emit dockedLate();
}

void StatusTrayItem::openMenuAtPointer()
{
    if (m_menu && !m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}

} // namespace kestrum
