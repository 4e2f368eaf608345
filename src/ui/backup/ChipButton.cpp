/*
 * Paints a chip button by hand and sizes it from its title. sizeHint() and paintEvent() both
 * measure the text with font() and share the constants below, so a change to one layout has to be
 * made in the other. The enter and leave events only record the pointer; paintEvent() combines
 * that with the enabled state to choose the colours.
 */
#include "ChipButton.h"

#include "BackupStyle.h"
#include "ui/theme/SymbolIcon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {
namespace {
constexpr int kHeight = 32;
constexpr int kInset = 14;
constexpr int kSymbol = 12;
constexpr int kSpacing = 6;
} // namespace

ChipButton::ChipButton(const QString& symbol, bool accent, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_accent(accent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(BackupStyle::font(12, QFont::Medium));
    setAttribute(Qt::WA_Hover);
}

QSize ChipButton::sizeHint() const
{
    // A title 80 pixels wide gives 14 * 2 + 12 + 6 + 80 = 126.
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    return {kInset * 2 + kSymbol + kSpacing + textWidth, kHeight};
}

void ChipButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChipButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChipButton::paintEvent(QPaintEvent*)
{
    const bool enabled = isEnabled();
    // m_hovering can still be true on a disabled chip, so it is masked here.
    const bool hovered = enabled && m_hovering;
    QColor face;
    QColor fill;
    if (m_accent) {
        face = BackupStyle::accent(!enabled ? 0.4 : hovered ? 1.0 : 0.85);
        fill = BackupStyle::accent(hovered ? 0.18 : 0.10);
    } else {
        face = BackupStyle::primary(palette(), !enabled ? 0.35 : hovered ? 0.9 : 0.7);
        fill = BackupStyle::secondary(palette(), hovered ? 0.14 : 0.06);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(chip, fill);

    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    const int contentWidth = kSymbol + kSpacing + textWidth;
    // Symbol and title are centred as one block: at width 126 with an 80 pixel title, x = (126 -
    // 98) / 2 = 14, which equals kInset.
    const int x = (width() - contentWidth) / 2;
    SymbolIcon::paint(p, QRectF(x, (height() - kSymbol) / 2.0, kSymbol, kSymbol), m_symbol, face);
    p.setPen(face);
    p.drawText(QRect(x + kSymbol + kSpacing, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace kestrum
