/*
 * Renders the tray picture at a given pixel ratio, and wraps KestrumLogoIconEngine in an icon that
 * calls back into pixmap for each size requested.
 */
#include "KestrumMenuBarLogo.h"

#include "KestrumLogoIconEngine.h"
#include "KestrumLogoPainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace kestrum {

QPixmap KestrumMenuBarLogo::pixmap(const QSize& size, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // At least one pixel each way, since a painter can't open a null pixmap. 24 logical pixels at
    // 1.25 give 30.
    QPixmap pm(QSize(qMax(1, qRound(size.width() * dpr)), qMax(1, qRound(size.height() * dpr))));
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(dpr);
    QPainter painter(&pm);
    KestrumLogoPainter::paint(painter, QRectF(QPointF(0, 0), pm.deviceIndependentSize()), true);
    painter.end();
    return pm;
}

QPixmap KestrumMenuBarLogo::pixmap(const QScreen* screen)
{
    const qreal dpr = screen ? screen->devicePixelRatio() : qApp->devicePixelRatio();
    return pixmap(defaultSize(), dpr);
}

QIcon KestrumMenuBarLogo::icon()
{
    // QIcon takes ownership of the engine.
    return QIcon(new KestrumLogoIconEngine);
}

} // namespace kestrum
