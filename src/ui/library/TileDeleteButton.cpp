#include "TileDeleteButton.h"

#include "SymbolView.h"
#include "core/l10n/KestrumTheme.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

TileDeleteButton::TileDeleteButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Delete screenshot"));
}

void TileDeleteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? KestrumTheme::floatingControlSurface().darker(108) : KestrumTheme::floatingControlSurface());
    painter.drawEllipse(circle);
    const int glyph = SymbolView::symbolSide(11);
    SymbolIcon::paint(painter, QRectF((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph),
                      QStringLiteral("trash"), Qt::black);
    QColor outline(Qt::black);
    outline.setAlphaF(0.12f);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
}

} // namespace kestrum
