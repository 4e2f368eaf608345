#include "RoundedShadow.h"

#include "NinePatch.h"

#include <QImage>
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
                return row[(horizontal ? i : o) * 4 + 3];
            };
            for (int i = 0; i < inner; ++i)
                line[size_t(i)] = at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < inner) ? line[size_t(i)] : 0;
            for (int i = 0; i < inner; ++i) {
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

// The blurred shadow of a rounded rectangle of `core` pixels with corner
// radius r, padded by the spread on every side.
QPixmap piece(QSize core, int radius, qreal blur, const QColor& color)
{
    const int pad = RoundedShadow::spread(blur);
    QImage mask(core + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(pad, pad), QSizeF(core)), radius, radius);
        p.fillPath(path, Qt::black);
    }
    blurAlpha(mask, boxRadius(blur));
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    return QPixmap::fromImage(tinted);
}

} // namespace

int RoundedShadow::spread(qreal blur)
{
    return 3 * boxRadius(blur) + 1;
}

void RoundedShadow::paint(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, const QPointF& offset,
                          const QColor& color, bool underOpaqueSurface)
{
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    // Never more than half the shorter side.
    const int half = int(std::floor(qMin(rect.width(), rect.height()) / 2.0));
    const int r = qBound(0, int(std::lround(radius)), half);
    const int pad = spread(blur);
    const QRectF moved = rect.translated(offset);
    const NinePatch::Cuts x = NinePatch::cuts(moved.width(), moved.left(), r, pad);
    const NinePatch::Cuts y = NinePatch::cuts(moved.height(), moved.top(), r, pad);
    const NinePatch::PieceKey key{NinePatch::PieceKey::Maker::shadow, x.core, y.core, qreal(r), blur, color.rgba(), 0};
    const QPixmap pixmap =
        NinePatch::cachedPiece(key, [&] { return piece(QSize(x.core, y.core), r, blur, color); });
    painter.save();
    // At one device pixel per pixel the stretched pieces are uniform along
    // the stretch, so plain scaling draws the same pixels, and Qt then blits
    // them itself; smooth scaling goes through span fills that it hands to
    // its thread pool and waits for. Scaled painters still need the smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          painter.deviceTransform().type() > QTransform::TxTranslate);
    // The middle starts a spread plus the radius inside the moved rectangle:
    // under the surface as long as the offset stays within the spread.
    const bool middleHidden =
        underOpaqueSurface && qAbs(offset.x()) <= pad - 1 && qAbs(offset.y()) <= pad - 1;
    NinePatch::draw(painter, pixmap, x, y, middleHidden);
    painter.restore();
}

} // namespace kestrum
