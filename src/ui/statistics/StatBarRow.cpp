/*
 * Paints one row of a bar breakdown from left to right: icon, label, track with its fill, count
 * and percentage. The other boxes are laid out first and the track takes the width left between
 * them, so a wider count means a shorter track. trackRect, countRect and fillLength are worked out
 * from the current width on each call, and paintEvent draws from the same three, so callers
 * measure what is painted.
 */
#include "StatBarRow.h"

#include "core/stats/LibraryStatistics.h"
#include "ui/library/CardPalette.h"
#include "ui/library/PlainText.h"
#include "ui/settings/UiText.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrum {

namespace {
constexpr qreal iconBox = 18;
constexpr qreal labelBox = 110;
constexpr qreal countBox = 34;
constexpr qreal percentBox = 36;
constexpr qreal spacing = 10;
} // namespace

// The count is formatted once here because the row has no setters; new figures need a new row.
StatBarRow::StatBarRow(const QString& icon, const QString& label, qint64 count, qint64 maxCount,
    QString percentText, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_label(label)
    , m_count(count)
    , m_maxCount(maxCount)
    , m_countText(LibraryStatistics::countText(count))
    , m_percent(std::move(percentText))
    , m_color(color)
{
    setFixedHeight(26);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
}

namespace {
// Shared by countWidth and paintEvent: measuring in another font than the one painted could cut
// digits off.
QFont countFont()
{
    return UiText::font(12, QFont::DemiBold);
}
} // namespace

qreal StatBarRow::countWidth() const
{
    // A count past four digits would be cut at its left and read as
    // another number; the box widens and the bar gives way.
    return std::max(countBox, std::ceil(QFontMetricsF(countFont()).horizontalAdvance(m_countText)));
}

QRectF StatBarRow::trackRect() const
{
    // At a width of 360 with a short count, the track runs from 148 to 360 - 90 = 270, so it is
    // 122 wide. The clamp to 0 below keeps a very narrow row from giving a negative width.
    const qreal left = iconBox + spacing + labelBox + spacing;
    const qreal right = width() - (spacing + countWidth() + spacing + percentBox);
    return QRectF(left, (height() - 8) / 2.0, std::max<qreal>(0, right - left), 8);
}

QRectF StatBarRow::countRect() const
{
    return QRectF(trackRect().right() + spacing, 0, countWidth(), height());
}

double StatBarRow::fillLength() const
{
    return LibraryStatistics::barLength(trackRect().width(), m_count, m_maxCount);
}

void StatBarRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    SymbolIcon::paint(p, QRectF(1, (h - 16) / 2, 16, 16), m_icon, m_color);

    const QFont labelFont = UiText::font(12, QFont::Medium);
    p.setFont(labelFont);
    p.setPen(CardPalette::primary(palette()));
    // The label has a fixed box so that the tracks of stacked rows start at the same x; longer
    // labels are elided.
    const QRectF labelRect(iconBox + spacing, 0, labelBox, h);
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(labelFont).elidedText(m_label, Qt::ElideRight, labelBox));

    const QRectF track = trackRect();
    p.setPen(Qt::NoPen);
    p.setBrush(CardPalette::withAlpha(CardPalette::primary(palette()), 0.08));
    p.drawRoundedRect(track, 4, 4);
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(track.left(), track.top(), fillLength(), 8), 4, 4);

    const QRectF count = countRect();
    p.setFont(countFont());
    p.setPen(CardPalette::primary(palette()));
    p.drawText(count, Qt::AlignRight | Qt::AlignVCenter, m_countText);
    p.setFont(UiText::font(10, QFont::Medium));
    p.setPen(CardPalette::secondary(palette()));
    p.drawText(QRectF(count.right() + spacing, 0, percentBox, h), Qt::AlignRight | Qt::AlignVCenter, m_percent);
}

} // namespace kestrum
