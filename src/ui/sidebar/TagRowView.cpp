/*
 * Paints a tag as a rounded chip holding a heavy hash sign and the elided name. Text is measured
 * first, because the chip is only as wide as its content. A selected tag is filled with its colour
 * under white text, others get a faint tint under coloured text.
 */
#include "TagRowView.h"

#include "core/l10n/HexColor.h"
#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"

#include <QPainter>

namespace kestrum {

TagRowView::TagRowView(const QString& tag, const QString& colorHex, AppLanguage language, QWidget* parent)
    : ColoredSidebarRow(tag, colorHex, language, parent)
{
}

QColor TagRowView::tagColor() const
{
    return chosenColor();
}

QString TagRowView::renameTitle() const
{
    return text("renameTag");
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
    // Takes off the two paddings of 8, the hash, its gap of 3 and a spare 4. With a width of 200
    // and a hash of 10, 167 is left and the chip is at most 196 wide. The floor of 0 covers very
    // narrow rows.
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
