/*
 * Sizes and paints a capsule holding a category's symbol and name. setCategory() looks both up and
 * fixes the widget's size from sizeHint(), and paintEvent() lays them out with the same paddings,
 * font and icon side. A change to the layout therefore has to be made in both.
 */
#include "TileCategoryBadge.h"

#include "SymbolView.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/RoundedShadow.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrum {

namespace {

constexpr qreal hPadding = 10;
constexpr qreal vPadding = 5;
constexpr qreal spacing = 5;

QFont nameFont()
{
    return systemFont(11, QFont::DemiBold);
}

int iconSide()
{
    return SymbolView::symbolSide(10);
}

} // namespace

TileCategoryBadge::TileCategoryBadge(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TileCategoryBadge::setCategory(const QString& category)
{
    m_text = L10n::category(category);
    m_symbol = CategoryIconManager::shared().autoSymbol(category);
    setAccessibleName(m_text);
    // Comes after m_text is set, because sizeHint() measures it.
    setFixedSize(sizeHint());
    update();
}

QSize TileCategoryBadge::sizeHint() const
{
    const QFontMetricsF metrics(nameFont());
    const qreal w = 2 * hPadding + iconSide() + spacing + metrics.horizontalAdvance(m_text);
    const qreal h = 2 * vPadding + qMax<qreal>(metrics.height(), iconSide());
    // Fractions are rounded up so the name is not cut short, then the shadow's rim is added on
    // both sides.
    return QSize(int(std::ceil(w)) + 2 * shadowRoom, int(std::ceil(h)) + 2 * shadowRoom);
}

void TileCategoryBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF capsule = QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
    const qreal radius = capsule.height() / 2;
    RoundedShadow::paint(painter, capsule, radius, 2, QPointF(0, 1), QColor(0, 0, 0, 77));
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, QColor(0, 0, 0, 199));
    painter.setPen(QPen(QColor(255, 255, 255, 77), 0.5));
    // The inset is half the 0.5 pen width, which keeps the outline within the capsule.
    painter.drawRoundedRect(capsule.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);

    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    const int icon = iconSide();
    qreal x = capsule.left() + hPadding;
    SymbolIcon::paint(painter, QRectF(x, capsule.center().y() - icon / 2.0, icon, icon), m_symbol, Qt::white);
    x += icon + spacing;
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Centres the text by its font metrics: an ascent of 11 and a descent of 3 put the baseline 4
    // below the middle, so the line reaches 7 both ways.
    const qreal baseline = capsule.center().y() + (metrics.ascent() - metrics.descent()) / 2.0;
    // The name is shortened to the room left before the right padding, and qMax keeps that width
    // from going negative.
    painter.drawText(QPointF(x, baseline),
                     metrics.elidedText(m_text, Qt::ElideRight, qMax<qreal>(0, capsule.right() - hPadding - x)));
}

} // namespace kestrum
