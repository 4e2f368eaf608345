/*
 * Paints a card with one figure: symbol and title on the first line, the formatted value below.
 * The width it asks for is measured from the title in the font that paintEvent uses, so a layout
 * that respects the hint shows the title whole.
 */
#include "StatCard.h"

#include "core/l10n/KestrumTheme.h"
#include "core/stats/LibraryStatistics.h"
#include "ui/library/CardPalette.h"
#include "ui/settings/UiText.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>

#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {

StatCard::StatCard(const QString& title, qint64 value, const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_value(value)
    , m_symbol(symbol)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(78);
    setAccessibleName(title);
}

namespace {

constexpr qreal kPad = 14;
constexpr qreal kSymbolBox = 22;

QFont titleFont()
{
    return UiText::font(11, QFont::Medium);
}

} // namespace

QSize StatCard::sizeHint() const
{
    // A title 100 wide gives 28 + 22 + 100 + 1 = 151, which leaves 101 for the title when painted,
    // so it is not elided. Short titles fall back to 130.
    const qreal title = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
    return {std::max(130, int(std::ceil(2 * kPad + kSymbolBox + title)) + 1), 78};
}

QString StatCard::valueText() const
{
    return LibraryStatistics::countText(m_value);
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = KestrumTheme::accent();
    // Inset by half a pixel so that the 1-wide outline, centred on its path, stays inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(CardPalette::withAlpha(accent, 0.15), 1));
    p.setBrush(CardPalette::withAlpha(accent, 0.06));
    p.drawRoundedRect(card, 10, 10);

    const qreal pad = kPad;
    SymbolIcon::paint(p, QRectF(pad, pad, 16, 16), m_symbol, accent);
    const QFont font = titleFont();
    p.setFont(font);
    p.setPen(CardPalette::secondary(palette()));
    const QRectF titleRect(pad + kSymbolBox, pad, width() - 2 * pad - kSymbolBox, 16);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(font).elidedText(m_title, Qt::ElideRight, titleRect.width()));

    p.setFont(UiText::font(20, QFont::DemiBold));
    p.setPen(CardPalette::primary(palette()));
    // The value starts at 14 + 16 + 8 = 38 and is 26 high, which leaves the same 14 below it in
    // the fixed height of 78.
    p.drawText(QRectF(pad, pad + 16 + 8, width() - 2 * pad, 26), Qt::AlignLeft | Qt::AlignVCenter, valueText());
}

} // namespace kestrum
