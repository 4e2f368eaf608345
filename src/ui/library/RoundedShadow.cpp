/*
 * Paints the soft shadow of a rounded rectangle from a small blurred and tinted pixmap. paint
 * clamps the radius, fetches the pixmap from a static cache or has piece build it, then draws
 * slices of it around the target. piece pads its square by spread and paint derives its slice
 * positions from the same spread, so the padding, the core size and the number of blur passes
 * depend on each other.
 */
#include "RoundedShadow.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <vector>

namespace kestrum {

namespace {

// Three passes of a running average along rows and columns: close to a
// Gaussian. Works on the alpha channel of a premultiplied black image.
void blurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(size_t(qMax(w, h)));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& {
                uchar* row = image.scanLine(horizontal ? o : i);
                // Pixels are four bytes wide, and on a little-endian machine the alpha is the one
                // at offset 3.
                return row[(horizontal ? i : o) * 4 + 3];
            };
            // The averages overwrite the pixels in place, while the running sum still has to
            // subtract original values; hence the copy.
            for (int i = 0; i < inner; ++i)
                line[size_t(i)] = at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < inner) ? line[size_t(i)] : 0;
            for (int i = 0; i < inner; ++i) {
                // The window is 2 * radius + 1 wide and pixels outside the image count as 0. With
                // radius 3, a lone alpha of 255 becomes 255 / 7 = 36 after one pass.
                at(i) = uchar(sum / (2 * radius + 1));
                const int out = i - radius;
                const int in = i + radius + 1;
                sum -= out >= 0 ? line[size_t(out)] : 0;
                sum += in < inner ? line[size_t(in)] : 0;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

int boxRadius(qreal blur)
{
    return qMax(1, int(std::lround(blur / 2.0)));
}

// A shadow of a (2r + 2) square with corner radius r, padded by the spread:
// its corners are the shadow's corners, its middle rows and columns repeat.
QPixmap piece(int radius, qreal blur, const QColor& color)
{
    const int pad = RoundedShadow::spread(blur);
    const int core = 2 * radius + 2;
    const int side = core + 2 * pad;
    QImage mask(side, side, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        path.addRoundedRect(QRectF(pad, pad, core, core), radius, radius);
        p.fillPath(path, Qt::black);
    }
    blurAlpha(mask, boxRadius(blur));
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        // SourceIn keeps the blurred mask as the shape: each pixel takes the given colour, with
        // its alpha scaled by the mask's.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    return QPixmap::fromImage(tinted);
}

} // namespace

int RoundedShadow::spread(qreal blur)
{
    // Each of the three passes carries alpha one box radius further, and 1 is added as margin. A
    // blur of 5 gives radius 3 and spread 10; a blur of 1.5 gives 1 and 4.
    return 3 * boxRadius(blur) + 1;
}

void RoundedShadow::paint(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, const QPointF& offset,
                          const QColor& color)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    // A radius above half the shorter side is cut down: 16 on a rectangle 20 high becomes 10.
    const int r = qMax(0, int(std::lround(qMin(radius, qMin(rect.width(), rect.height()) / 2.0))));
    const QString key = QStringLiteral("%1/%2/%3").arg(r).arg(blur).arg(color.rgba());
    static QCache<QString, QPixmap> cache(64);
    static QMutex mutex;
    QPixmap pixmap;
    {
        QMutexLocker lock(&mutex);
        if (const QPixmap* cached = cache.object(key)) {
            // Copied under the lock, because a later insert may evict and delete the cached
            // object. The cache holds at most 64 pieces.
            pixmap = *cached;
        } else {
            pixmap = piece(r, blur, color);
            cache.insert(key, new QPixmap(pixmap));
        }
    }
    const int pad = spread(blur);
    const int corner = pad + r + 1;
    const QRectF target = rect.translated(offset).adjusted(-pad, -pad, pad, pad);
    const qreal side = pixmap.width();
    const qreal middle = side - 2 * corner;
    // Nine pieces: corners as they are, edges and centre stretched.
    const qreal xs[] = {target.left(), target.left() + corner, target.right() - corner, target.right()};
    const qreal ys[] = {target.top(), target.top() + corner, target.bottom() - corner, target.bottom()};
    const qreal sx[] = {0, qreal(corner), qreal(corner) + middle, side};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF to(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const QRectF from(QPointF(sx[col], sx[row]), QPointF(sx[col + 1], sx[row + 1]));
            // A rectangle narrower than 2r + 2 leaves the middle column a negative width. With
            // width 32, r 16 and pad 10 it is 52 - 2 * 27 = -2, and the column is skipped.
            if (to.width() > 0 && to.height() > 0)
                painter.drawPixmap(to, pixmap, from);
        }
    }
    painter.restore();
}

} // namespace kestrum
