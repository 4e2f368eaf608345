/*
 * Joins a click to a fresh menu: open() asks the provider for entries, builds the menu as a child
 * of the button and pops it up, after which the menu deletes itself on closing. Without a provider
 * the menu is simply empty.
 */
#include "MenuControlButton.h"

#include <QPainter>

namespace kestrum {

MenuControlButton::MenuControlButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &MenuControlButton::open);
}

void MenuControlButton::setLabel(const QString& symbol, const QString& text)
{
    m_symbol = symbol;
    m_text = text;
    setAccessibleName(text);
    update();
}

QMenu* MenuControlButton::buildMenu(QWidget* parent) const
{
    return MenuControl::buildMenu(m_provider ? m_provider() : QList<Entry>{}, parent);
}

void MenuControlButton::open()
{
    MenuControl::popupBelow(buildMenu(this), this);
}

void MenuControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MenuControl::paint(painter, rect(), palette(), isDown(), m_symbol, m_text);
}

} // namespace kestrum
