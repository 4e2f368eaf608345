#include "ui/theme/RoundedShadow.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QImage shadowOf(const QRectF& rect, qreal radius, qreal blur, const QPointF& offset = QPointF())
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RoundedShadow::paint(painter, rect, radius, blur, offset, QColor(0, 0, 0, 200));
    return image;
}

// Shadows are drawn from a small blurred piece; its edges and middle are
// stretched over the rectangle, so they must come from the piece's straight
// middle, not from a corner.
TEST(RoundedShadowTest, EdgesFadeAtTheRectangleAndTheInsideIsEven)
{
    const QRectF rect(40, 30, 120, 60);
    for (qreal radius : {0.0, 8.0, 16.0, 30.0}) {
        const QImage img = shadowOf(rect, radius, 4);
        SCOPED_TRACE(radius);
        // About half the shadow's strength on each edge, in the middle of it.
        EXPECT_NEAR(qAlpha(img.pixel(100, 30)), 100, 30);
        EXPECT_NEAR(qAlpha(img.pixel(100, 89)), 100, 30);
        EXPECT_NEAR(qAlpha(img.pixel(40, 60)), 100, 30);
        EXPECT_NEAR(qAlpha(img.pixel(159, 60)), 100, 30);
        // Full strength everywhere well inside, along a whole row and column.
        for (int x = 75; x < 125; ++x)
            EXPECT_EQ(qAlpha(img.pixel(x, 60)), 200) << x;
        for (int y = 40; y < 80; ++y)
            EXPECT_EQ(qAlpha(img.pixel(100, y)), 200) << y;
        // Nothing beyond the spread.
        const int reach = RoundedShadow::spread(4);
        EXPECT_EQ(qAlpha(img.pixel(100, 30 - reach - 1)), 0);
        EXPECT_EQ(qAlpha(img.pixel(160 + reach + 1, 60)), 0);
    }
}

TEST(RoundedShadowTest, RoundedCornersAreFainterThanSquareOnes)
{
    const QRectF rect(40, 30, 120, 60);
    const QImage square = shadowOf(rect, 0, 4);
    const QImage round = shadowOf(rect, 20, 4);
    EXPECT_GT(qAlpha(square.pixel(41, 31)), qAlpha(round.pixel(41, 31)) + 50);
    // Same straight edges.
    EXPECT_EQ(qAlpha(square.pixel(100, 30)), qAlpha(round.pixel(100, 30)));
}

TEST(RoundedShadowTest, OffsetMovesTheShadow)
{
    const QRectF rect(40, 30, 120, 60);
    const QImage img = shadowOf(rect, 8, 4, QPointF(0, 6));
    EXPECT_LT(qAlpha(img.pixel(100, 30)), qAlpha(img.pixel(100, 95)));
}

// Under an opaque surface the middle is left out: what shows is the same,
// pixel for pixel, and the middle is no longer drawn.
TEST(RoundedShadowTest, UnderAnOpaqueSurfaceTheResultIsTheSameWithoutTheMiddle)
{
    struct Case {
        QRectF rect;
        qreal radius;
        qreal blur;
        QPointF offset;
    };
    const Case cases[] = {
        {QRectF(40, 30, 120, 60), 12, 5, QPointF(0, 2)},      // a card's lift
        {QRectF(40, 30, 120, 60), 12, 1.5, QPointF(0, 0.5)},  // a card's contact
        {QRectF(30.5, 20.5, 141, 79), 0, 4, QPointF(0, 0)},
        {QRectF(60, 40, 20, 16), 8, 5, QPointF(0, 2)},        // too short to stretch
        {QRectF(40, 30, 120, 60), 12, 5, QPointF(3, -4)},
    };
    const QColor surface(250, 250, 250);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.width() << " r" << c.radius << " b" << c.blur);
        QImage whole(200, 120, QImage::Format_ARGB32_Premultiplied);
        QImage left(200, 120, QImage::Format_ARGB32_Premultiplied);
        QImage bare(200, 120, QImage::Format_ARGB32_Premultiplied);
        for (QImage* img : {&whole, &left, &bare})
            img->fill(Qt::white);
        QPainterPath shape;
        shape.addRoundedRect(c.rect, c.radius, c.radius);
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing, true);
            RoundedShadow::paint(p, c.rect, c.radius, c.blur, c.offset, QColor(0, 0, 0, 60));
            p.fillPath(shape, surface);
        }
        {
            QPainter p(&left);
            p.setRenderHint(QPainter::Antialiasing, true);
            RoundedShadow::paint(p, c.rect, c.radius, c.blur, c.offset, QColor(0, 0, 0, 60), true);
            p.fillPath(shape, surface);
        }
        {
            QPainter p(&bare);
            RoundedShadow::paint(p, c.rect, c.radius, c.blur, c.offset, QColor(0, 0, 0, 60), true);
        }
        EXPECT_EQ(whole, left);
        // Without the surface, the middle shows as not drawn where a stretched
        // middle exists (a large enough rectangle).
        if (c.rect.width() > 100 && qAbs(c.offset.y()) < 3) {
            EXPECT_EQ(bare.pixel(c.rect.center().toPoint()), QColor(Qt::white).rgba());
        }
    }
}

} // namespace

// The straight part of an edge is one piece stretched: every column across
// the top edge's fade is the same, from one corner to the other, with no
// seam where the stretched piece meets the corners.
TEST(RoundedShadowTest, StraightEdgesHaveNoSeams)
{
    struct Case {
        QRectF rect;
        qreal radius;
        qreal blur;
        QPointF offset;
    };
    const QList<Case> cases = {
        {QRectF(20, 20, 160, 80), 16, 5, QPointF(0, 2)},
        {QRectF(20, 20, 160, 80), 16, 1.5, QPointF(0, 0.5)},
        {QRectF(20.5, 20.5, 151, 75), 8, 4, QPointF()},
        {QRectF(10, 30, 180, 60), 0, 12, QPointF(0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 r%3 blur%4").arg(c.rect.width()).arg(c.rect.height()).arg(c.radius).arg(c.blur).toStdString());
        const QImage img = shadowOf(c.rect, c.radius, c.blur, c.offset);
        const int reach = RoundedShadow::spread(c.blur);
        const QRectF moved = c.rect.translated(c.offset);
        const int top = int(moved.top()) - reach;
        const int bottom = int(moved.top()) + reach;
        const int first = int(std::ceil(moved.left() + c.radius + reach));
        const int last = int(std::floor(moved.right() - c.radius - reach)) - 1;
        const int middle = (first + last) / 2;
        for (int x = first; x <= last; ++x) {
            for (int y = top; y <= bottom; ++y)
                ASSERT_EQ(qAlpha(img.pixel(x, y)), qAlpha(img.pixel(middle, y))) << x << "," << y;
        }
    }
}

// On a scaled painter (a high-density screen) the pieces are magnified:
// smoothly, so the fade across an edge has no steps two device pixels high.
TEST(RoundedShadowTest, ScaledPaintersGetASmoothFade)
{
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        QImage image(QSize(200, 120) * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.scale(scale, scale);
            RoundedShadow::paint(painter, QRectF(40, 30, 120, 60), 8, 6, QPointF(), QColor(0, 0, 0, 255));
        }
        // Down the middle column, across the top edge's fade.
        const int x = int(100 * scale);
        const int from = int((30 - RoundedShadow::spread(6)) * scale);
        const int to = int((30 + RoundedShadow::spread(6)) * scale);
        int steps = 0;
        int repeats = 0;
        for (int y = from; y < to; ++y) {
            const int a = qAlpha(image.pixel(x, y));
            const int b = qAlpha(image.pixel(x, y + 1));
            steps += a != b;
            repeats += a == b && a > 0 && a < 255;
        }
        EXPECT_GT(steps, (to - from) * 2 / 3);
        EXPECT_LT(repeats, (to - from) / 3);
    }
}
