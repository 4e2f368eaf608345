/*
 * Paints a source row as an icon and an elided name; the icon can be replaced later, as
 * SidebarView does after a slow lookup.
 */
#include "SourceRowView.h"

#include "SidebarStyle.h"
#include "core/markdown/TextStyle.h"

#include <QPainter>

namespace kestrum {

SourceRowView::SourceRowView(const QString& source, const QPixmap& icon, AppLanguage language, QWidget* parent)
    : SidebarEntryRow(source, language, parent)
    , m_icon(icon)
{
}

void SourceRowView::setIcon(const QPixmap& icon)
{
    m_icon = icon;
    update();
}

QString SourceRowView::renameTitle() const
{
    return text("renameSource");
}

void SourceRowView::paintContent(QPainter& p, const QRectF& area)
{
    const QColor fg = SidebarStyle::rowText(isSelected(), isHovered());
    if (!m_icon.isNull()) {
        // Fits the icon into 18 by 16 and centres it: a square icon becomes 16 by 16, one pixel in
        // from the left.
        const QSizeF size = m_icon.deviceIndependentSize().scaled(18, 16, Qt::KeepAspectRatio);
        const QRectF frame(area.left() + (18 - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                           size.height());
        p.drawPixmap(frame, m_icon, m_icon.rect());
    }
    p.setFont(systemFont(13));
    p.setPen(fg);
    // The 26 is the icon's 18 plus a gap of 8, kept even without an icon so names line up.
    const QRectF textRect(area.left() + 18 + 8, 0, area.width() - 26, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(name(), Qt::ElideRight, int(textRect.width())));
}

} // namespace kestrum
