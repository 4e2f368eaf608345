/*
 * Draws a capsule holding a symbol and one line of text, and reports the size this drawing needs.
 * The size hints and paintEvent work from the same font and spacing constants, so a change to the
 * layout in one has to be made in the others. No layout is kept between calls: each paint measures
 * again.
 */
#include "CardMetadataChip.h"

#include "SymbolView.h"
#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrum {

namespace {

constexpr qreal hPadding = 7;
constexpr qreal vPadding = 4;
constexpr qreal spacing = 3;

QFont chipFont()
{
    QFont font = textStyleFont(TextStyle::caption2);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

CardMetadataChip::CardMetadataChip(const QString& text, const QString& symbol, QWidget* parent)
    : QWidget(parent), m_text(text), m_symbol(symbol)
{
    // Maximum lets a layout narrow the chip below its hint, where the text is elided, but not
    // stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void CardMetadataChip::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize CardMetadataChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    const int icon = SymbolView::symbolSide(chipFont().pixelSize());
    const qreal w = 2 * hPadding + icon + spacing + metrics.horizontalAdvance(m_text);
    const qreal h = 2 * vPadding + qMax<qreal>(metrics.height(), icon);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

QSize CardMetadataChip::minimumSizeHint() const
{
    const int icon = SymbolView::symbolSide(chipFont().pixelSize());
    // Room for the symbol and its padding only; the text may vanish entirely.
    return QSize(int(2 * hPadding + icon), sizeHint().height());
}

void CardMetadataChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF area(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, KestrumTheme::controlFill(palette()));

    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    const int icon = SymbolView::symbolSide(font.pixelSize());
    const QColor color = KestrumTheme::primary(palette());
    SymbolIcon::paint(painter, QRectF(hPadding, (height() - icon) / 2.0, icon, icon), m_symbol, color);
    const qreal x = hPadding + icon + spacing;
    painter.setFont(font);
    painter.setPen(color);
    // At the minimum width the difference is negative: with a 12-pixel icon, 26 - 22 - 7 gives -3,
    // so it is held at 0.
    const QString shown = metrics.elidedText(m_text, Qt::ElideRight, qMax<qreal>(0, width() - x - hPadding));
    // The point is on the baseline: ascent 10 and descent 3 in a height of 22 put it at 14.5,
    // leaving 4.5 above and below.
    painter.drawText(QPointF(x, height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2.0), shown);
}

} // namespace kestrum
