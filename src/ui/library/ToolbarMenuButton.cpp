#include "ToolbarMenuButton.h"

#include "PlainText.h"
#include "SymbolView.h"
#include "ToolbarStyle.h"
#include "ui/theme/FloatingControlPainter.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace kestrum {

ToolbarMenuButton::ToolbarMenuButton(const QString& symbol, int controlWidth, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_controlWidth(controlWidth)
{
    const int m = FloatingControlPainter::kShadowMargin;
    setFixedSize(controlWidth + 2 * m, controlHeight + 2 * m);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &ToolbarMenuButton::open);
}

void ToolbarMenuButton::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    update();
}

void ToolbarMenuButton::setHelpText(const QString& text)
{
    setToolTip(PlainText::toolTip(text));
}

QSize ToolbarMenuButton::sizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    return QSize(m_controlWidth + 2 * m, controlHeight + 2 * m);
}

QMenu* ToolbarMenuButton::buildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    if (!m_provider)
        return menu;
    for (const Entry& entry : m_provider()) {
        QAction* action = menu->addAction(PlainText::menuEntry(entry.text));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        const std::function<void()> choose = entry.choose;
        connect(action, &QAction::triggered, menu, [choose] {
            if (choose)
                choose();
        });
    }
    return menu;
}

void ToolbarMenuButton::open()
{
    QMenu* menu = buildMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int m = FloatingControlPainter::kShadowMargin;
    menu->popup(mapToGlobal(QPoint(m, height() - m + 4)));
}

void ToolbarMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int m = FloatingControlPainter::kShadowMargin;
    const QRectF control = QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
    FloatingControlPainter::paint(painter, control, 16, palette());
    if (isDown())
        painter.fillPath(ToolbarStyle::controlShape(control), ToolbarStyle::pressedWash(palette()));

    // symbol, title, flexible room of at least 6, chevron; spacing 10, padding 14
    const qreal left = control.left() + ToolbarStyle::horizontalPadding;
    const qreal right = control.right() - ToolbarStyle::horizontalPadding;
    const int symbol = SymbolView::symbolSide(16);
    const int chevron = SymbolView::symbolSide(11);
    const qreal cy = control.center().y();
    SymbolIcon::paint(painter, QRectF(left, cy - symbol / 2.0, symbol, symbol), m_symbol,
                      ToolbarStyle::symbolColor(palette()));
    SymbolIcon::paint(painter, QRectF(right - chevron, cy - chevron / 2.0, chevron, chevron),
                      QStringLiteral("chevron.down"), ToolbarStyle::controlTextGrey());
    const QFont font = ToolbarStyle::titleFont();
    const QFontMetricsF metrics(font);
    const qreal textLeft = left + symbol + ToolbarStyle::spacing;
    const qreal textRight = right - chevron - 6;
    painter.setFont(font);
    painter.setPen(ToolbarStyle::controlTextGrey());
    painter.drawText(QPointF(textLeft, cy + (metrics.ascent() - metrics.descent()) / 2.0),
                     metrics.elidedText(m_title, Qt::ElideRight, qMax<qreal>(0, textRight - textLeft)));
}

} // namespace kestrum
