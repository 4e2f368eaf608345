/*
 * Shrinks an image to the size limit and encodes an image as JPEG in memory, giving nothing for an
 * empty image or a failed encoding.
 */
#include "PromptImageEncoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace kestrum {

std::optional<QImage> PromptImageEncoder::optimizeImage(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const QSizeF points = image.deviceIndependentSize();
    const qreal w = points.width();
    const qreal h = points.height();
    if (!(w > 0) || !(h > 0))
        return std::nullopt;
    if (w <= maxSide && h <= maxSide)
        return image;

    const qreal aspect = w / h;
    // 1600 by 400 has aspect 4 and becomes 800 by 200; 400 by 1600 becomes 200 by 800.
    QSize target = w > h ? QSize(maxSide, qRound(maxSide / aspect)) : QSize(qRound(aspect * maxSide), maxSide);
    // A very thin strip still keeps one pixel across.
    target = target.expandedTo(QSize(1, 1));
    QImage scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(1.0);
    return scaled;
}

std::optional<QByteArray> PromptImageEncoder::jpegData(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QImage opaque = image;
    // With ratio 1, drawImage below covers the canvas pixel for pixel; a source left at 2 would
    // fill only a quarter of it.
    opaque.setDevicePixelRatio(1.0);
    if (image.hasAlphaChannel()) {
        QImage source = opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        opaque = QImage(source.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // The painter is destroyed at the end of this block, so painting is finished before the
        // writer reads the image.
        QPainter painter(&opaque);
        painter.drawImage(QPoint(0, 0), source);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(jpegQuality);
    if (!writer.write(opaque) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace kestrum
