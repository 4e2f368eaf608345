#include "support/ImageDifference.h"
#include "ui/theme/RoundedPanel.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::largestDifference;

namespace {

constexpr QSize kCanvas(420, 280);

// The shape painted straight: an anti-aliased fill, then a one-pixel line
// half a pixel inside the edge.
QImage drawnDirectly(const QRectF& rect, qreal radius, const QColor& fill, const QColor& border)
{
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.fillPath(path, fill);
    }
    if (border.alpha() > 0) {
        painter.setPen(QPen(border, 1.0));
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    return image;
}

QImage drawnAsPanel(const QRectF& rect, qreal radius, const QColor& fill, const QColor& border, qreal scale = 1)
{
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.scale(scale, scale);
    RoundedPanel::paint(painter, rect, radius, fill, border);
    return image;
}

} // namespace

// Drawn from stretched pieces, a panel has the pixels of the shape itself:
// tall cards, capsules of odd and even height, ones too short to stretch,
// and ones off the pixel grid (drawn directly).
TEST(RoundedPanelTest, PiecesDrawTheShapesOwnPixels)
{
    const QColor border(30, 40, 50, 40);
    const QColor translucent(20, 90, 200, 26);
    struct Case {
        const char* name;
        QRectF rect;
        qreal radius;
        QColor fill;
        QColor border;
    };
    const Case cases[] = {
        {"card border", QRectF(9, 7, 377, 236), 16, Qt::transparent, border},
        {"filled and outlined", QRectF(20, 30, 300, 120), 12, QColor(255, 255, 255), border},
        {"capsule, even height", QRectF(15, 40, 90, 24), 12, translucent, Qt::transparent},
        {"capsule, odd height", QRectF(15, 40, 91, 25), 12.5, translucent, Qt::transparent},
        {"too short to stretch", QRectF(50, 60, 20, 14), 7, translucent, border},
        {"off the pixel grid", QRectF(10.5, 20.25, 200, 100), 16, translucent, border},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = drawnDirectly(c.rect, c.radius, c.fill, c.border);
        EXPECT_LE(largestDifference(drawnAsPanel(c.rect, c.radius, c.fill, c.border), expected), 1);
        // Again, from the cached piece.
        EXPECT_LE(largestDifference(drawnAsPanel(c.rect, c.radius, c.fill, c.border), expected), 1);
    }
}

// A scaled painter (a high-density screen) gets the shape drawn at its
// scale, not a one-pixel piece stretched soft.
TEST(RoundedPanelTest, AScaledPainterDrawsTheShapeAtItsScale)
{
    const QColor border(30, 40, 50, 200);
    const QRectF rect(10, 10, 150, 100);
    QImage expected(kCanvas, QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor(240, 240, 240));
    {
        QPainter painter(&expected);
        painter.scale(2, 2);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(border, 1.0));
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 15.5, 15.5);
    }
    EXPECT_EQ(largestDifference(drawnAsPanel(rect, 16, Qt::transparent, border, 2), expected), 0);
}
