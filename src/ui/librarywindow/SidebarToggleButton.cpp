/*
 * Draws a fixed-size square button by hand: a rounded fill under the pointer, then a symbol that
 * turns from black to dark grey while pressed. The enter and leave handlers keep the hover flag
 * that paintEvent reads, and each asks for a repaint.
 */
#include "SidebarToggleButton.h"

#include "core/l10n/KestrumTheme.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

namespace {

constexpr qreal kCornerRadius = 8;
constexpr qreal kSymbolSize = 13;

} // namespace

SidebarToggleButton::SidebarToggleButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void SidebarToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(KestrumTheme::sidebarHoverRow());
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    const qreal symbol = SymbolView::symbolSide(kSymbolSize);
    // Centres the symbol. The division is done in qreal, so a symbol side of 15 would start at (24
    // - 15) / 2 = 4.5, not at 4.
    const QRectF box((width() - symbol) / 2, (height() - symbol) / 2, symbol, symbol);
    SymbolIcon::paint(painter, box, QStringLiteral("sidebar.leading"), isDown() ? QColor(60, 60, 60) : Qt::black);
}

void SidebarToggleButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void SidebarToggleButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace kestrum
