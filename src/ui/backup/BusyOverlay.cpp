#include "BusyOverlay.h"

#include "BackupStyle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace kestrum {

BusyOverlay::BusyOverlay(QWidget* parent) : QWidget(parent), m_spin(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toReal();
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
    m_spin->start();
    QWidget::showEvent(event);
}

void BusyOverlay::hideEvent(QHideEvent* event)
{
    m_spin->stop();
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
    p.drawArc(ring.adjusted(2, 2, -2, -2), int(-m_angle * 16), 100 * 16);
}

} // namespace kestrum
