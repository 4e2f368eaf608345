#include "ToolbarMenuButton.h"

#include "MenuControl.h"
#include "PlainText.h"
#include "ui/theme/FloatingControlPainter.h"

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
    return MenuControl::buildMenu(m_provider ? m_provider() : QList<Entry>{}, parent);
}

void ToolbarMenuButton::open()
{
    MenuControl::popupBelow(buildMenu(this), this);
}

void ToolbarMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MenuControl::paint(painter, rect(), palette(), isDown(), m_symbol, m_title);
}

} // namespace kestrum
