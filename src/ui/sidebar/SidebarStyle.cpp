/*
 * Supplies the colours, the count text and the badge that the sidebar rows paint with. The
 * functions hold no state: a row turns its count into text, and that text sets the badge's width
 * and so the room left for the row's content.
 */
#include "SidebarStyle.h"

#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace kestrum {
namespace {

QFont badgeFont()
{
    QFont f = textStyleFont(TextStyle::caption2);
    f.setWeight(QFont::DemiBold);
    f.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    return f;
}

} // namespace

QColor SidebarStyle::rowFill(bool selected, bool hovered)
{
    if (selected)
        return KestrumTheme::sidebarActiveRow();
    if (hovered)
        return KestrumTheme::sidebarHoverRow();
    return Qt::transparent;
}

QColor SidebarStyle::rowText(bool selected, bool hovered)
{
    // Hover and selection share the black text; they differ by the fill.
    return selected || hovered ? QColor(Qt::black) : KestrumTheme::sidebarRowSecondary();
}

QString SidebarStyle::countText(std::optional<qint64> count, AppLanguage language)
{
    // An empty optional means unknown; a known 0 goes on and is written as "0".
    if (!count)
        return QStringLiteral("\u2026");
    // As the library header writes its total.
    const QLocale locale(language == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
    return locale.toString(*count);
}

int SidebarStyle::badgeWidth(const QString& text)
{
    // Adds 7 pixels on each side of the text. It must measure with the font paintBadge draws with,
    // as rows also use this width to find the dot.
    return QFontMetrics(badgeFont()).horizontalAdvance(text) + 14;
}

QRectF SidebarStyle::paintBadge(QPainter& painter, const QString& text, qreal right, qreal centerY, bool selected,
                                const QPalette& palette)
{
    const QRectF rect(right - badgeWidth(text), centerY - badgeHeight / 2.0, badgeWidth(text), badgeHeight);
    QColor primary = KestrumTheme::primary(palette);
    QColor fill = primary;
    fill.setAlphaF(selected ? 0.12 : 0.05);
    // Saving and restoring keeps the caller's pen, brush and font unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Half the height as radius gives fully round ends.
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    QColor textColor = primary;
    if (!selected)
        textColor.setAlphaF(0.55);
    painter.setPen(textColor);
    painter.setFont(badgeFont());
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
    // Callers lay out their content leftwards from this rectangle's left edge.
    return rect;
}

} // namespace kestrum
