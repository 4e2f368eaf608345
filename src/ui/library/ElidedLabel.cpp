/*
 * Paints one line of text, elided afresh for the current width at each paint. The size hint asks
 * for the full text while the minimum asks for no more than an ellipsis, so a layout can squeeze
 * the label. New text or a new font therefore also calls updateGeometry(), whereas colour and
 * opacity only repaint.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace kestrum {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void ElidedLabel::setTextOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void ElidedLabel::setClickThrough(bool through)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, through);
}

QString ElidedLabel::shownText() const
{
    return QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, because losing a fraction of a pixel would elide text that should fit.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    const int ellipsis = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("\u2026"))));
    // A text narrower than the ellipsis sets the minimum itself; an empty one gives 0.
    return QSize(qMin(ellipsis, sizeHint().width()), int(std::ceil(metrics.height())));
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    QColor color = m_color;
    if (!color.isValid()) {
        color = palette().color(QPalette::WindowText);
        color.setAlphaF(float(color.alphaF() * m_opacity));
    }
    painter.setPen(color);
    const QFontMetricsF metrics(font());
    // Centres the line vertically: with height 20, ascent 12 and descent 4 the baseline is 14, so
    // the text spans 2 to 18.
    const qreal baseline = height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2.0;
    painter.drawText(QPointF(0, baseline), shownText());
}

} // namespace kestrum
