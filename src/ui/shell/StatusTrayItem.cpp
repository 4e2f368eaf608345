#include "ui/shell/StatusTrayItem.h"

#include "ui/theme/KestrumMenuBarLogo.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kestrum {

StatusTrayItem::StatusTrayItem(QObject* parent)
    : QObject(parent)
    , m_tray(std::make_unique<QSystemTrayIcon>(KestrumMenuBarLogo::icon()))
{
    m_tray->setToolTip(QStringLiteral("Kestrum"));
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
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_tray->show();
    return m_tray->isVisible();
}

bool StatusTrayItem::isVisible() const
{
    return m_tray->isVisible();
}

} // namespace kestrum
