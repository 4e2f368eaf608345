#include "StatCard.h"

#include "core/l10n/KestrumTheme.h"
#include "core/stats/LibraryStatistics.h"
#include "ui/library/CardPalette.h"
#include "ui/settings/UiText.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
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

QString StatCard::valueText() const
{
    return LibraryStatistics::countText(m_value);
}

void StatCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = KestrumTheme::accent();
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(CardPalette::withAlpha(accent, 0.15), 1));
    p.setBrush(CardPalette::withAlpha(accent, 0.06));
    p.drawRoundedRect(card, 10, 10);

    const qreal pad = 14;
    SymbolIcon::paint(p, QRectF(pad, pad, 16, 16), m_symbol, accent);
    const QFont titleFont = UiText::font(11, QFont::Medium);
    p.setFont(titleFont);
    p.setPen(CardPalette::secondary(palette()));
    const QRectF titleRect(pad + 22, pad, width() - 2 * pad - 22, 16);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleRect.width()));

    p.setFont(UiText::font(20, QFont::DemiBold));
    p.setPen(CardPalette::primary(palette()));
    p.drawText(QRectF(pad, pad + 16 + 8, width() - 2 * pad, 26), Qt::AlignLeft | Qt::AlignVCenter, valueText());
}

} // namespace kestrum
