/*
 * Paints a button by hand and reports the size that painting needs. sizeHint and paintEvent walk
 * the same row of padding, optional symbol, title and optional trailing symbol, so a change to the
 * spacing in one must be made in the other. The setters store a value and ask for a repaint, and
 * the press animation supplies the amount that drives the wash and the shrink.
 */
#include "DetailPressButton.h"

#include "core/l10n/KestrumTheme.h"
#include "core/markdown/TextStyle.h"
#include "ui/theme/PressAnimation.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrum {

namespace {
constexpr int symbolSide = 13;
constexpr int gap = 5;
constexpr int padding = 10;
} // namespace

DetailPressButton::DetailPressButton(const QString& symbol, const QString& title, int height, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_title(title), m_height(height),
      m_press(new PressAnimation(this, 80))
{
    setCursor(Qt::PointingHandCursor);
    setFont(textStyleFont(TextStyle::caption));
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setAccessibleName(title);
}

void DetailPressButton::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void DetailPressButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void DetailPressButton::setTrailingSymbol(const QString& symbol)
{
    m_trailing = symbol;
    updateGeometry();
    update();
}

void DetailPressButton::setBusy(bool busy)
{
    // No new geometry is needed, because the busy mark takes the symbol's place at the same size.
    // A button without a symbol shows no busy mark.
    m_busy = busy;
    update();
}

QSize DetailPressButton::sizeHint() const
{
    // A title 60 wide with both symbols gives 20 + 60 + 18 + 14 = 112.
    int width = 2 * padding + fontMetrics().horizontalAdvance(m_title);
    if (!m_symbol.isEmpty())
        width += symbolSide + gap;
    if (!m_trailing.isEmpty())
        width += 9 + gap;
    return {width, m_height};
}

void DetailPressButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = KestrumTheme::accent();
    if (!isEnabled())
        accent.setAlphaF(0.4);
    // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal scale = 1.0 - 0.04 * m_press->amount();
    // Moving the centre to the origin and back makes the shrink close in from every side; at
    // amount 1 the scale is 0.96.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-box.center());
    QPainterPath shape;
    shape.addRoundedRect(box, 7, 7);
    if (m_press->amount() > 0) {
        QColor wash = KestrumTheme::accent();
        wash.setAlphaF(0.16 * m_press->amount());
        painter.fillPath(shape, wash);
    }
    QColor outline = accent;
    // Scales the accent's own alpha, so a disabled button's outline drops to 0.4 × 0.75 = 0.3.
    outline.setAlphaF(accent.alphaF() * 0.75);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);

    qreal x = padding;
    const qreal midY = height() / 2.0;
    if (!m_symbol.isEmpty()) {
        const QRectF icon(x, midY - symbolSide / 2.0, symbolSide, symbolSide);
        if (m_busy) {
            painter.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
            // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // This one starts at the top and runs over the left and the bottom to the right,
            // leaving the upper right quarter open.
            painter.drawArc(icon.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, 270 * 16);
        } else {
            SymbolIcon::paint(painter, icon, m_symbol, accent);
        }
        x += symbolSide + gap;
    }
    painter.setPen(accent);
    painter.setFont(font());
    const int textWidth = fontMetrics().horizontalAdvance(m_title);
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    if (!m_trailing.isEmpty())
        SymbolIcon::paint(painter, QRectF(x + textWidth + gap, midY - 4.5, 9, 9), m_trailing, accent);
}

} // namespace kestrum
