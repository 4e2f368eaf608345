/*
 * Draws a small square-cornered slot of the page bar in one of two looks: a symbol on the floating
 * surface, or a page number on a rounded fill that marks the current page.
 */
#include "PageButton.h"

#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/FloatingControlPainter.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrum {

PageButton::PageButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(text);
    // A symbol button has no text, so the symbol's name stands in as its accessible name.
    setAccessibleName(text.isEmpty() ? symbol : text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    const int m = FloatingControlPainter::kShadowMargin;
    // The visible part is 28 square; the fixed size adds the shadow margin on both sides and
    // matches sizeHint.
    setFixedSize(28 + 2 * m, 28 + 2 * m);
}

void PageButton::setCurrent(bool current)
{
    m_current = current;
    update();
}

QSize PageButton::sizeHint() const
{
    const int m = FloatingControlPainter::kShadowMargin;
    return QSize(28 + 2 * m, 28 + 2 * m);
}

void PageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int m = FloatingControlPainter::kShadowMargin;
    const QRectF control = QRectF(rect()).adjusted(m + 0.5, m + 0.5, -m - 0.5, -m - 0.5);
    const QColor primary = KestrumTheme::primary(palette());
    // A symbol takes precedence: this branch returns early, so neither the text nor the current
    // mark is drawn for such a button.
    if (!m_symbol.isEmpty()) {
        FloatingControlPainter::paint(painter, control, 16, palette());
        QColor ink = primary;
        // A disabled button keeps its surface and only its symbol fades.
        if (!isEnabled()) {
            ink = palette().color(QPalette::PlaceholderText);
            ink.setAlphaF(0.3f);
        }
        const int side = SymbolView::symbolSide(12);
        SymbolIcon::paint(painter, QRectF(control.center().x() - side / 2.0, control.center().y() - side / 2.0, side, side),
                          m_symbol, ink);
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(control, 14, 14);
    // The current page is filled with the accent colour and has no outline; other pages get the
    // plain surface and a faint stroke.
    if (m_current) {
        painter.fillPath(shape, KestrumTheme::accent());
    } else {
        painter.fillPath(shape, KestrumTheme::floatingControlSurface());
        QColor stroke = primary;
        stroke.setAlphaF(0.12f);
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(shape);
    }
    // Set again here because the outline may have left its faint pen in the painter.
    painter.setPen(m_current ? QColor(Qt::white) : primary);
    painter.setFont(systemFont(13, QFont::DemiBold));
    painter.drawText(control, Qt::AlignCenter, text());
}

} // namespace kestrum
