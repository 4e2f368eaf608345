#include "TileCheckbox.h"

#include "SymbolView.h"
#include "core/l10n/KestrumTheme.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

TileCheckbox::TileCheckbox(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Select for delete"));
}

void TileCheckbox::setPicked(bool picked)
{
    if (picked == m_picked)
        return;
    m_picked = picked;
    update();
}

void TileCheckbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KestrumTheme::floatingControlSurface());
    painter.drawEllipse(circle);
    if (m_picked) {
        const int glyph = SymbolView::symbolSide(11);
        SymbolIcon::paint(painter, QRectF((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph),
                          QStringLiteral("checkmark"), Qt::black);
    }
    // The tile is over a picture, never over a palette: the outline uses the
    // light appearance's text colour.
    QColor outline(Qt::black);
    outline.setAlphaF(0.12f);
    painter.setPen(QPen(outline, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
}

} // namespace kestrum
