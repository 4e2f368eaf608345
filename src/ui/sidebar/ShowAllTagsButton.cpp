/*
 * Paints a whole-width button by hand from a title, an optional count and a language. setState()
 * stores all three and asks for a repaint. Painting works from the right edge inwards, chevron,
 * then badge, then title, because each part is placed by the one before it.
 */
#include "ShowAllTagsButton.h"

#include "SidebarStyle.h"
#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

ShowAllTagsButton::ShowAllTagsButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Neither a click nor the Tab key moves the keyboard focus here.
    setFocusPolicy(Qt::NoFocus);
}

void ShowAllTagsButton::setState(const QString& title, std::optional<qint64> count, AppLanguage language)
{
    setText(title);
    setAccessibleName(title);
    m_count = count;
    m_language = language;
    update();
}

QString ShowAllTagsButton::countText() const
{
    return SidebarStyle::countText(m_count, m_language);
}

void ShowAllTagsButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = KestrumTheme::primary(palette());
    QColor fill = primary;
    fill.setAlphaF(0.04);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    QColor secondary = primary;
    secondary.setAlphaF(0.55);
    // The chevron is 9 wide and 9 from the right edge: in a button 200 by 32 its left is 182 and
    // its top 11.5.
    const QRectF chevron(width() - 9 - 9, height() / 2.0 - 4.5, 9, 9);
    SymbolIcon::paint(p, chevron, QStringLiteral("chevron.right"), secondary);
    // The returned rectangle is needed below, since the badge's width depends on the count text.
    const QRectF badge = SidebarStyle::paintBadge(p, countText(), chevron.left() - 6, height() / 2.0, false, palette());
    p.setFont(systemFont(12, QFont::DemiBold));
    p.setPen(primary);
    // The title starts at 9 and stops 4 before the badge: with the badge's left at 150 it is 137
    // wide and ends at 146.
    const QRectF textRect(9, 0, badge.left() - 4 - 9, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

} // namespace kestrum
