#include "TagRowView.h"

#include "SidebarColorPopover.h"
#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"

#include <QPainter>

namespace kestrum {

TagRowView::TagRowView(const QString& tag, const QString& colorHex, AppLanguage language, QWidget* parent)
    : SidebarEntryRow(tag, language, parent)
    , m_hex(colorHex)
{
}

void TagRowView::setColorHex(const QString& hex)
{
    if (hex != m_hex) {
        m_hex = hex;
        update();
    }
}

QColor TagRowView::tagColor() const
{
    if (m_hex.isEmpty())
        return KestrumTheme::accent();
    return colorFromHex(m_hex).value_or(KestrumTheme::accent());
}

QColor TagRowView::dotColor() const
{
    if (m_hex.isEmpty()) {
        QColor c = KestrumTheme::primary(palette());
        c.setAlphaF(0.25);
        return c;
    }
    return tagColor();
}

QString TagRowView::renameTitle() const
{
    return text("renameTag");
}

void TagRowView::openColorPopover()
{
    if (m_popover)
        m_popover->close();
    m_popover = new SidebarColorPopover(SidebarColorPopover::Kind::tag, m_hex,
                                        {text("sidebarTagColor"), text("sidebarResetTagColor")}, this);
    connect(m_popover, &SidebarColorPopover::colorChanged, this, [this](const QString& hex) {
        m_hex = hex;
        update();
        emit colorChanged(hex);
    });
    connect(m_popover, &SidebarColorPopover::colorReset, this, [this] {
        m_hex.clear();
        update();
        emit colorReset();
    });
    m_popover->popup(this);
}

void TagRowView::paintContent(QPainter& p, const QRectF& area)
{
    const QColor color = tagColor();
    const QFont font = systemFont(12);
    QFont hashFont = font;
    hashFont.setWeight(QFont::Black);
    const QFontMetricsF hashMetrics(hashFont);
    const QFontMetricsF metrics(font);
    const qreal hashWidth = hashMetrics.horizontalAdvance(QStringLiteral("#"));
    const qreal maxText = std::max<qreal>(0, area.width() - 4 - 16 - hashWidth - 3);
    const QString shown = metrics.elidedText(name(), Qt::ElideRight, maxText);
    const qreal chipWidth = 8 + hashWidth + 3 + metrics.horizontalAdvance(shown) + 8;
    const qreal chipHeight = metrics.height() + 4;
    const QRectF chip(area.left(), (height() - chipHeight) / 2.0, chipWidth, chipHeight);
    QColor fill = color;
    if (!isSelected())
        fill.setAlphaF(0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(chip, chipHeight / 2, chipHeight / 2);
    p.setPen(isSelected() ? QColor(Qt::white) : color);
    p.setFont(hashFont);
    p.drawText(QRectF(chip.left() + 8, chip.top(), hashWidth, chip.height()), Qt::AlignCenter, QStringLiteral("#"));
    p.setFont(font);
    p.drawText(QRectF(chip.left() + 8 + hashWidth + 3, chip.top(), chip.width(), chip.height()),
               Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace kestrum
