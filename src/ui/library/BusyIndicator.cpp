/*
 * Draws a loading spinner by stepping through twelve fixed positions of an arc. A timer advances
 * the step and asks for a repaint; the show and hide events start and stop that timer. Painting
 * fetches the current position's picture from the application-wide QPixmapCache and draws it only
 * when it is absent there, so spinners of the same size, colour and pixel ratio share their
 * frames.
 */
#include "BusyIndicator.h"

#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPixmapCache>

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
        // Wraps from 11 to 0, so one full turn takes 12 * 80 = 960 ms.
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
    // The step is kept, so a spinner shown again goes on from where it stopped.
    m_timer.stop();
    QWidget::hideEvent(event);
}

QPixmap BusyIndicator::frame(int side, const QColor& color, qreal dpr, int step)
{
    // Stroking an antialiased ring makes enough spans that Qt splits the
    // fill over its thread pool and waits for it, in every frame of every
    // spinner on show; a drawn frame is kept and copied instead.
    const QString key = QStringLiteral("kestrum-busy-%1-%2-%3-%4")
                            .arg(side)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(dpr)
                            .arg(step);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // The pixmap is sized in device pixels: side 16 at ratio 1.5 gives 24 x 24. Setting the ratio
    // then lets the drawing below work in logical units.
    pixmap = QPixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal pen = qMax<qreal>(1.5, side / 9.0);
    // Insetting by the whole pen width keeps the stroke, half of which falls outside the box, from
    // being cut off at the pixmap's edge.
    const QRectF box(pen, pen, side - 2 * pen, side - 2 * pen);
    QColor track = color;
    track.setAlphaF(0.12f);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(box);
    QColor arc = color;
    arc.setAlphaF(0.5f);
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so the
    // negative start turns the arc clockwise. Step 3 starts at -90 degrees, the bottom, and the
    // arc spans 100 degrees.
    painter.drawArc(box, -step * (360 / steps) * 16, 100 * 16);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    const int side = qMin(width(), height());
    if (side <= 0)
        return;
    QPainter painter(this);
    painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0),
                       frame(side, palette().color(QPalette::WindowText), devicePixelRatioF(), m_step));
}

} // namespace kestrum
