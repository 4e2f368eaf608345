#include "FloatingControlPainter.h"

#include "core/l10n/KestrumTheme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <vector>

namespace kestrum {
namespace {

// One horizontal and one vertical running-average pass over the alpha
// channel; three rounds come close to a Gaussian.
void boxBlurAlpha(QImage& image, int radius)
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
                sum -= (out >= 0) ? line[size_t(out)] : 0;
                sum += (in < inner) ? line[size_t(in)] : 0;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    if (color.alpha() == 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int margin = FloatingControlPainter::kShadowMargin;
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage mask((area.size() * dpr).toSize(), QImage::Format_ARGB32);
    if (mask.isNull())
        return;
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(dpr, dpr);
        p.translate(-area.topLeft() + QPointF(0, FloatingControlPainter::kShadowOffsetY));
        p.fillPath(shape, QColor(0, 0, 0, 255));
    }
    // Three box passes of radius r spread about as far as a blur of r.
    boxBlurAlpha(mask, qMax(1, int(std::lround(FloatingControlPainter::kShadowBlur * dpr / 2.0))));
    // Tint: keep the blurred coverage as alpha, the shadow colour as colour.
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(dpr);
    painter.drawImage(area.topLeft(), tinted);
}

} // namespace

void FloatingControlPainter::paint(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QPalette& palette)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    const qreal radius = qMin(cornerRadius, qMin(rect.width(), rect.height()) / 2.0);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);

    paintShadow(painter, shape, KestrumTheme::controlShadow().resolved(palette));
    painter.fillPath(shape, KestrumTheme::floatingControlSurface());

    QPen border(KestrumTheme::controlBorder(palette), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    border.setMiterLimit(10);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    painter.restore();
}

} // namespace kestrum
