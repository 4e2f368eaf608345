/*
 * Draws a flat button entirely by hand from a few stored values. The setters store their value and
 * ask for a repaint, and the enter and leave handlers do the same with the hover flag, so
 * paintEvent works out colour, background and content anew from that state each time. Setting a
 * label can also change the button's geometry.
 */
#include "ViewerIconButton.h"

#include "core/l10n/KestrumTheme.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>

namespace kestrum {

ViewerIconButton::ViewerIconButton(const QString& symbol, const QSize& frame, int glyphSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_frame(frame)
    , m_glyphSize(glyphSize)
{
    setFixedSize(frame);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void ViewerIconButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void ViewerIconButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void ViewerIconButton::setFixedColor(const QColor& color)
{
    m_fixedColor = color;
    update();
}

void ViewerIconButton::setLabel(const QString& text, const QFont& font)
{
    m_label = text;
    m_labelFont = font;
    if (!text.isEmpty()) {
        // The 28 extra pixels are room around the text. The width only grows, because the result
        // is kept in m_frame: a frame 26 wide with a 40-pixel text becomes 68, and a 10-pixel text
        // set later leaves it at 68. sizeHint() returns m_frame too, so both sizes must change
        // together.
        const int width = qMax(m_frame.width(), QFontMetrics(font).horizontalAdvance(text) + 28);
        m_frame.setWidth(width);
        setFixedSize(m_frame);
    }
    update();
}

void ViewerIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = KestrumTheme::accent();
    QColor color = m_fixedColor.isValid() ? m_fixedColor : (m_active ? accent : QColor(235, 235, 245, 153));
    // Comes after the choice above so that the disabled colour replaces even a fixed one.
    if (!isEnabled())
        color = QColor(235, 235, 245, 60);
    const QRectF frame = rect();
    // The active background takes precedence over the hover one, so hovering over an active button
    // changes nothing.
    if (m_active) {
        QColor bg = accent;
        bg.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bg);
        painter.drawRoundedRect(frame, 6, 6);
    } else if (m_hover && isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 18));
        painter.drawRoundedRect(frame, 6, 6);
    }
    if (!m_label.isEmpty()) {
        painter.setFont(m_labelFont);
        painter.setPen(color);
        if (m_symbol.isEmpty()) {
            painter.drawText(frame, Qt::AlignCenter, m_label);
            return;
        }
        const int textWidth = QFontMetrics(m_labelFont).horizontalAdvance(m_label);
        // Symbol, 4-pixel gap and text are centred as one group: with a frame of 100, a text of 40
        // and a glyph of 16, the symbol starts at 20 and the text at 40.
        const qreal left = (frame.width() - textWidth - m_glyphSize - 4) / 2;
        SymbolIcon::paint(painter, QRectF(left, (frame.height() - m_glyphSize) / 2, m_glyphSize, m_glyphSize),
                          m_symbol, color);
        painter.drawText(QRectF(left + m_glyphSize + 4, 0, textWidth + 2, frame.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_label);
        return;
    }
    const QRectF glyph((frame.width() - m_glyphSize) / 2, (frame.height() - m_glyphSize) / 2, m_glyphSize,
                       m_glyphSize);
    SymbolIcon::paint(painter, glyph, m_symbol, color);
}

void ViewerIconButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ViewerIconButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kestrum
