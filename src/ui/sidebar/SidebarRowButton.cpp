/*
 * Paints a selectable row from state pushed in through setState and the hover flag kept by the
 * enter and leave handlers. The title lives in the base button's text, while clicks are left to
 * QAbstractButton. Painting places the symbol at the left and the badge at the right, then fits
 * the title between them.
 */
#include "SidebarRowButton.h"

#include "SidebarStyle.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

SidebarRowButton::SidebarRowButton(const LibrarySelection& value, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_symbol(symbol)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRowButton::setState(const QString& title, std::optional<qint64> count, bool selected,
                                AppLanguage language)
{
    // Callers can push unchanged state freely without causing a repaint. The language is compared
    // too, since it alone can change how the same count is written.
    if (title == text() && count == m_count && selected == m_selected && language == m_language)
        return;
    setText(title);
    setAccessibleName(title);
    m_count = count;
    m_selected = selected;
    m_language = language;
    update();
}

QString SidebarRowButton::countText() const
{
    return SidebarStyle::countText(m_count, m_language);
}

QSize SidebarRowButton::sizeHint() const
{
    return {200, 33};
}

void SidebarRowButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(SidebarStyle::rowFill(m_selected, m_hovered));
    p.drawRoundedRect(r, SidebarStyle::rowRadius, SidebarStyle::rowRadius);
    const QColor fg = SidebarStyle::rowText(m_selected, m_hovered);
    SymbolIcon::paint(p, QRectF(9, (height() - 14) / 2.0, 18, 14), m_symbol, fg);
    // The badge comes before the title because its left edge limits the title's width.
    const QRectF badge = SidebarStyle::paintBadge(p, countText(), width() - 9, height() / 2.0, m_selected, palette());
    p.setFont(systemFont(13));
    p.setPen(fg);
    // With a width of 200 and a 22-pixel badge, the badge starts at 169, so the title runs from x
    // 35 to 161, 126 pixels, and is elided beyond that.
    const QRectF textRect(9 + 18 + 8, 0, badge.left() - 8 - (9 + 18 + 8), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

void SidebarRowButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRowButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kestrum
