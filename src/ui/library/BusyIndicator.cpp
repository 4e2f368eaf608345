#include "BusyIndicator.h"

#include <QPainter>
#include <QPen>

namespace kestrum {

namespace {
constexpr int steps = 12;
constexpr int intervalMs = 80;
} // namespace

BusyIndicator::BusyIndicator(int side, QWidget* parent) : QWidget(parent), m_side(side)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % steps;
        update();
    });
}

QSize BusyIndicator::sizeHint() const
{
    return QSize(m_side, m_side);
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal side = qMin(width(), height());
    const qreal pen = qMax<qreal>(1.5, side / 9.0);
    const QRectF box((width() - side) / 2.0 + pen, (height() - side) / 2.0 + pen, side - 2 * pen, side - 2 * pen);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.12f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(box);
    QColor arc = palette().color(QPalette::WindowText);
    arc.setAlphaF(0.5f);
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box, -m_step * (360 / steps) * 16, 100 * 16);
}

} // namespace kestrum
