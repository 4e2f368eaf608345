/*
 * Backs a QIcon with the drawn mark: paint draws straight into the painter, while both pixmap
 * requests end in KestrumMenuBarLogo::pixmap. Mode and state don't change the picture.
 */
#include "KestrumLogoIconEngine.h"

#include "KestrumLogoPainter.h"
#include "KestrumMenuBarLogo.h"

namespace kestrum {

void KestrumLogoIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    KestrumLogoPainter::paint(*painter, rect, true);
}

QPixmap KestrumLogoIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap KestrumLogoIconEngine::scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale)
{
    // QIcon hands over the size in device pixels.
    const qreal dpr = scale > 0 ? scale : 1.0;
    // That function takes logical pixels: 48 by 48 at scale 2 becomes 24 by 24 at ratio 2, which
    // is 48 pixels again.
    return KestrumMenuBarLogo::pixmap(QSizeF(size / dpr).toSize(), dpr);
}

QIconEngine* KestrumLogoIconEngine::clone() const
{
    return new KestrumLogoIconEngine;
}

QString KestrumLogoIconEngine::key() const
{
    return QStringLiteral("kestrum-logo");
}

} // namespace kestrum
