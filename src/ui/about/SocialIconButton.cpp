/*
 * Draws a brand glyph as a small clickable link. The constructor fixes the address and derives the
 * enabled state from it, enter and leave events flip the hover flag and ask for a repaint, and
 * each repaint takes its colour from glyphColor().
 */
#include "SocialIconButton.h"

#include "core/l10n/KestrumTheme.h"
#include "ui/library/CardPalette.h"
#include "ui/library/PlainText.h"

#include <QDesktopServices>
#include <QPainter>

namespace kestrum {

SocialIconButton::SocialIconButton(const BrandGlyph& glyph, bool evenOddFill, const QUrl& url, const QString& label,
    QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_evenOdd(evenOddFill)
    , m_url(url)
    , m_opener([](const QUrl& u) { QDesktopServices::openUrl(u); })
{
    setFixedSize(18, 18);
    setToolTip(PlainText::toolTip(label));
    setAccessibleName(label);
    setEnabled(url.isValid() && !url.isEmpty());
    setCursor(Qt::PointingHandCursor);
    // The opener is looked up at click time, so one set through setOpener() after construction
    // replaces the browser call.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_url.isValid() && !m_url.isEmpty())
            m_opener(m_url);
    });
}

QColor SocialIconButton::glyphColor() const
{
    // Disabled wins over hover, so a link without an address never turns accent.
    if (!isEnabled())
        return CardPalette::tertiary(palette());
    return m_hovering ? KestrumTheme::accent() : CardPalette::secondary(palette());
}

void SocialIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path = m_glyph.path(QRectF(rect()));
    path.setFillRule(m_evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    p.fillPath(path, glyphColor());
}

void SocialIconButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void SocialIconButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

} // namespace kestrum
