#include "BusyOverlay.h"

#include "BackupStyle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrum {

namespace {
// A turn in 0.9 s, in twelve steps: a frame every 16 ms kept the main
// thread waiting on the X server for most of the time the work ran.
constexpr int steps = 12;
constexpr int stepMs = 75;
} // namespace

BusyOverlay::BusyOverlay(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_spin.setInterval(stepMs);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % steps;
        // Only the ring turns: the window under the dimmed rest is not drawn again.
        update(ringRect().toAlignedRect().adjusted(-4, -4, 4, 4));
    });
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    hide();
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::showEvent(QShowEvent* event)
{
    raise();
    setFocus(Qt::OtherFocusReason);
    m_spin.start();
    QWidget::showEvent(event);
}

void BusyOverlay::hideEvent(QHideEvent* event)
{
    m_spin.stop();
    QWidget::hideEvent(event);
}

void BusyOverlay::keyPressEvent(QKeyEvent* event)
{
    event->accept();
}

QRectF BusyOverlay::ringRect() const
{
    // The large indeterminate indicator, a little enlarged.
    const qreal size = 32 * 1.1;
    return QRectF(width() / 2.0 - size / 2, height() / 2.0 - size / 2, size, size);
}

void BusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    dim.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(dim, QColor(0, 0, 0, 31));

    const QRectF ring = ringRect();
    QPen track(BackupStyle::secondary(palette(), 0.35), 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(track);
    p.drawEllipse(ring.adjusted(2, 2, -2, -2));
    QPen arc(BackupStyle::primary(palette(), 0.75), 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    p.drawArc(ring.adjusted(2, 2, -2, -2), -m_step * (360 / steps) * 16, 100 * 16);
}

} // namespace kestrum
