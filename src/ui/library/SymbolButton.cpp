/*
 * Draws one symbol over the whole of a fixed square button, whose side SymbolView::symbolSide()
 * derives from the font size.
 */
#include "SymbolButton.h"

#include "SymbolView.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

SymbolButton::SymbolButton(const QString& symbol, qreal fontSize, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_side(SymbolView::symbolSide(fontSize)), m_color(color)
{
    setFixedSize(m_side, m_side);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize SymbolButton::sizeHint() const
{
    return QSize(m_side, m_side);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = m_color;
    // While the button is held down, darker(130) divides the colour's brightness by 1.3.
    if (isDown())
        color = color.darker(130);
    SymbolIcon::paint(painter, QRectF(rect()), m_symbol, color);
}

} // namespace kestrum
