/*
 * Paints one symbol on a square whose side is fixed at construction; the setters change symbol or
 * colour and repaint only for a new value.
 */
#include "SymbolView.h"

#include "ui/theme/SymbolIcon.h"

#include <QPainter>
#include <cmath>

namespace kestrum {

SymbolView::SymbolView(const QString& symbol, qreal fontSize, const QColor& color, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_side(symbolSide(fontSize)), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(m_side, m_side);
}

int SymbolView::symbolSide(qreal fontSize)
{
    // A font size of 16 gives 18.4, rounded to 18; the minimum of 1 keeps a size of zero from
    // making an empty widget.
    return qMax(1, int(std::lround(fontSize * 1.15)));
}

void SymbolView::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const
{
    return QSize(m_side, m_side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, m_color);
}

} // namespace kestrum
