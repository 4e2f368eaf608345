#include "ui/theme/RoundedShadow.h"

#include <QImage>
#include <QPainter>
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

} // namespace
