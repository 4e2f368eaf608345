/*
 * Fills in the category-specific parts of a coloured sidebar row: the rename texts, the symbol
 * menu and the painting. The stored category name is the key for symbols, while the localised name
 * is what gets drawn and offered for renaming. Symbols are kept in the shared icon manager, not in
 * the row, so the menu writes there and painting reads the current one back each time.
 */
#include "CategoryRowView.h"

#include "SidebarStyle.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

namespace kestrum {

CategoryRowView::CategoryRowView(const QString& category, const QString& colorHex, AppLanguage language,
                                 QWidget* parent)
    : ColoredSidebarRow(category, colorHex, language, parent)
{
}

QString CategoryRowView::renameTitle() const
{
    return text("renameCategory");
}

QString CategoryRowView::renameSeed() const
{
    // Renaming starts from the name the user sees in the current language, which can differ from
    // the stored one.
    return L10n::category(name(), language());
}

void CategoryRowView::addMenuItems(QMenu* menu)
{
    CategoryIconManager& icons = CategoryIconManager::shared();
    QMenu* sub = menu->addMenu(SymbolIcon::icon(icons.symbol(name()), QColor(Qt::black)), text("categoryIcon"));
    sub->setObjectName(QStringLiteral("categoryIcon"));
    // The handlers keep their own copy of the name, so they do not read the row when they run.
    const QString category = name();
    connect(sub->addAction(text("iconAuto")), &QAction::triggered, this,
            [category] { CategoryIconManager::shared().setSymbol(QString(), category); });
    sub->addSeparator();
    auto* grid = new QWidget(sub);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    const QStringList symbols = CategoryIconManager::pickerSymbols();
    for (int i = 0; i < symbols.size(); ++i) {
        auto* button = new QToolButton(grid);
        button->setAutoRaise(true);
        button->setFixedSize(24, 24);
        button->setIconSize(QSize(16, 16));
        button->setIcon(SymbolIcon::icon(symbols[i], QColor(Qt::black)));
        button->setToolTip(symbols[i]);
        button->setAccessibleName(symbols[i]);
        // A click on a button inside a widget action does not trigger the action, so the submenu
        // has to be closed by hand.
        connect(button, &QToolButton::clicked, sub, [sub, category, symbol = symbols[i]] {
            CategoryIconManager::shared().setSymbol(symbol, category);
            sub->close();
        });
        // Eight buttons to a row: index 10 lands in row 1, column 2.
        layout->addWidget(button, i / 8, i % 8);
    }
    // The widget action takes ownership of the grid and lets it sit in the menu like an entry.
    auto* action = new QWidgetAction(sub);
    action->setDefaultWidget(grid);
    sub->addAction(action);
    menu->addSeparator();
}

void CategoryRowView::paintContent(QPainter& p, const QRectF& area)
{
    const QColor fg = SidebarStyle::rowText(isSelected(), isHovered());
    // The symbol is 14 high and centred in the row: a row 28 high puts its top at 7.
    SymbolIcon::paint(p, QRectF(area.left(), (height() - 14) / 2.0, 18, 14), CategoryIconManager::shared().symbol(name()),
                      fg);
    p.setFont(systemFont(13));
    p.setPen(fg);
    // The 26 is the symbol's 18 plus a gap of 8. An area 200 wide leaves 174 for the name, which
    // is cut with an ellipsis beyond that.
    const QRectF textRect(area.left() + 18 + 8, 0, area.width() - 26, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(L10n::category(name(), language()), Qt::ElideRight, int(textRect.width())));
}

} // namespace kestrum
