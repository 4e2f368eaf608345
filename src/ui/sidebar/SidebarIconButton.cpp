/*
 * Draws a square symbol button whose background follows the pointer: the enter and leave handlers
 * keep the hover flag and request the repaint that reads it.
 */
#include "SidebarIconButton.h"

#include "core/l10n/KestrumTheme.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

SidebarIconButton::SidebarIconButton(const QString& symbol, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_look(look)
{
    setFixedSize(look.side, look.side);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    if (look.pointingHand)
        setCursor(Qt::PointingHandCursor);
}

void SidebarIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_hovered ? KestrumTheme::sidebarHoverRow() : m_look.restingFill;
    // A fully transparent resting fill has alpha 0 and skips the background.
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    }
    // A 13-pixel symbol gets a 15-pixel box, which leaves 4.5 pixels on each side of a 24-pixel
    // button.
    const qreal s = m_look.symbolSize + 2;
    SymbolIcon::paint(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_symbol, QColor(Qt::black));
}

void SidebarIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kestrum
