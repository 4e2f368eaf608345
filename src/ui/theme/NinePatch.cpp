/*
 * Draws boxes of many sizes from a small cached picture, keeping the corners at their own size and
 * stretching only the middle. cuts splits one axis into source and target positions, draw combines
 * two such axes into up to nine blits, and drawShapePiece joins them with cachedPiece. Callers
 * check exact and onPixelGrid first when the result must match direct drawing pixel for pixel.
 */
#include "NinePatch.h"

#include "ClipParts.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <cmath>

namespace kestrum::NinePatch {

Cuts cuts(qreal length, qreal start, int radius, int pad)
{
    const int straight = 2 * (radius + pad) + 2;
    // Whole pixels: pieces meeting inside a pixel would each cover it only
    // partly and leave a fainter seam.
    const qreal end = std::round(start + length + pad);
    start = std::round(start - pad);
    // Radius 16, pad 0, start 10 and length 100 give a core of 34, cut at 0, 16, 18, 34 and placed
    // at 10, 26, 94, 110: two middle pixels stretch over 68.
    if (length >= straight) {
        const int corner = 2 * pad + radius;
        const qreal side = straight + 2 * pad;
        return {straight, {0, qreal(corner), qreal(corner + 2), side}, {start, start + corner, end - corner, end}};
    }
    // Too short for two corners and a middle: the piece is made at this length and drawn as one
    // part, the other two having no width.
    const int core = qMax(1, int(std::lround(length)));
    const qreal side = core + 2 * pad;
    return {core, {0, side, side, side}, {start, end, end, end}};
}

void draw(QPainter& painter, const QPixmap& piece, const Cuts& x, const Cuts& y, bool skipMiddle)
{
    const QRectF whole(QPointF(x.to[0], y.to[0]), QPointF(x.to[3], y.to[3]));
    ClipParts::each(painter, whole, [&] {
        const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : whole;
        // Empty parts are left out (Qt would read a source of no width as "to the end").
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (skipMiddle && row == 1 && col == 1)
                    continue;
                const QRectF to(QPointF(x.to[col], y.to[row]), QPointF(x.to[col + 1], y.to[row + 1]));
                const QRectF from(QPointF(x.from[col], y.from[row]), QPointF(x.from[col + 1], y.from[row + 1]));
                if (to.width() > 0 && to.height() > 0 && from.width() > 0 && from.height() > 0
                    && to.intersects(clip))
                    painter.drawPixmap(to, piece, from);
            }
        }
    });
}

size_t qHash(const PieceKey& key, size_t seed)
{
    return qHashMulti(seed, int(key.maker), key.width, key.height, key.radius, key.blur, key.first, key.second);
}

// The lock is held while make runs, so make must not call cachedPiece itself: the mutex isn't
// recursive. Returning a copy keeps the pixmap valid after the cache drops its own.
QPixmap cachedPiece(const PieceKey& key, const std::function<QPixmap()>& make)
{
    static QCache<PieceKey, QPixmap> cache(128);
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (const QPixmap* cached = cache.object(key))
        return *cached;
    const QPixmap piece = make();
    cache.insert(key, new QPixmap(piece));
    return piece;
}

void drawShapePiece(QPainter& painter, const QRectF& box, int corner, PieceKey key,
                    const std::function<void(QPainter&, const QSize&)>& drawShape)
{
    const Cuts x = cuts(box.width(), box.left(), corner, 0);
    const Cuts y = cuts(box.height(), box.top(), corner, 0);
    // The piece's size replaces the caller's, so boxes share pieces: with corner 17, 200 by 40 and
    // 300 by 60 both use a 36 by 36 one.
    key.width = x.core;
    key.height = y.core;
    const QPixmap piece = cachedPiece(key, [&] {
        QImage image(x.core, y.core, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawShape(p, image.size());
        p.end();
        return QPixmap::fromImage(image);
    });
    painter.save();
    // Smooth scaling could blend neighbouring source pixels into the stretched parts.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    draw(painter, piece, x, y);
    painter.restore();
}

bool onPixelGrid(const QRectF& rect)
{
    return rect.left() == std::round(rect.left()) && rect.top() == std::round(rect.top())
           && rect.width() == std::round(rect.width()) && rect.height() == std::round(rect.height());
}

bool exact(const QPainter& painter)
{
    // Transform types are ordered, so this admits only no transform or a shift, and the shift must
    // be by whole pixels.
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx())
        && transform.dy() == std::round(transform.dy());
}

} // namespace kestrum::NinePatch
