/*
 * Paints a small toolbar button by hand from three inputs: enabled, active and hovered. The enter
 * and leave handlers and setActive() record a state and request a repaint, and paintEvent() reads
 * it back, taking its colour from foregroundColor().
 */
#include "FormatToolbarButton.h"

#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "ui/library/PlainText.h"
#include "ui/theme/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrum {

FormatToolbarButton::FormatToolbarButton(const QString& symbol, const QString& label, const QString& helpKey,
                                         AppLanguage language, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_label(label)
{
    setFixedSize(27, 24);
    setCursor(Qt::PointingHandCursor);
    setToolTip(PlainText::toolTip(L10n::text(helpKey, language)));
    setAccessibleName(L10n::text(helpKey, language));
}

void FormatToolbarButton::setActive(bool active)
{
    // Refresh code can call this for every button each time; an unchanged state costs no repaint.
    if (m_active == active)
        return;
    m_active = active;
    update();
}

QColor FormatToolbarButton::foregroundColor() const
{
    // Disabled is tested first, so it gives 0.3 even to an active button. An enabled active one
    // keeps full strength; otherwise hovering gives 0.9 and rest 0.55.
    QColor c = KestrumTheme::primary(palette());
    if (!isEnabled())
        c.setAlphaF(0.3);
    else if (!m_active)
        c.setAlphaF(m_hovering ? 0.9 : 0.55);
    return c;
}

void FormatToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Hovering needs an enabled button to show the wash, but an active one keeps it even while
    // disabled.
    if ((m_hovering && isEnabled()) || m_active) {
        QColor wash = KestrumTheme::primary(palette());
        wash.setAlphaF(0.08);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, wash);
    }
    const QColor fg = foregroundColor();
    if (!m_symbol.isEmpty()) {
        // The insets leave a 15 by 14 area of the 27 by 24 button for the symbol.
        SymbolIcon::paint(painter, QRectF(rect()).adjusted(6, 5, -6, -5), m_symbol, fg);
    } else if (!m_label.isEmpty()) {
        painter.setFont(systemFont(11, QFont::Bold));
        painter.setPen(fg);
        painter.drawText(rect(), Qt::AlignCenter, m_label);
    }
}

void FormatToolbarButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FormatToolbarButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace kestrum
