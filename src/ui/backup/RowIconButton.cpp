/*
 * Draws a symbol in a given tint and marks hover in two ways, a faint rounded background and full
 * opacity. The enter and leave events set the flag that paintEvent() reads.
 */
#include "RowIconButton.h"

#include "BackupStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrum {

RowIconButton::RowIconButton(const QString& symbol, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_tint(tint)
{
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
}

void RowIconButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RowIconButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RowIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovering) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(back, BackupStyle::secondary(palette(), 0.12));
    }
    // Works on a copy, since the alpha is replaced rather than scaled: a translucent m_tint would
    // lose its own alpha.
    QColor tint = m_tint;
    tint.setAlphaF(m_hovering ? 1.0 : 0.7);
    SymbolIcon::paint(p, QRectF(8.5, 8.5, 13, 13), m_symbol, tint);
}

} // namespace kestrum
