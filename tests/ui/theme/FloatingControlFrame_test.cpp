#include "core/l10n/KestrumTheme.h"
#include "support/ImageDifference.h"
#include "support/WidgetRender.h"
#include "ui/theme/FloatingControlFrame.h"
#include "ui/theme/FloatingControlPainter.h"
#include "ui/theme/RoundedShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::largestDifference;

namespace {

QPalette palette(bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(40, 40, 42) : QColor(239, 239, 239));
    p.setColor(QPalette::WindowText, dark ? QColor(235, 235, 235) : QColor(Qt::black));
    return p;
}

// How much darker than white a row is, summed over the middle columns.
int darkness(const QImage& img, int y)
{
    int sum = 0;
    for (int x = 40; x < img.width() - 40; ++x)
        sum += 255 - qGray(img.pixel(x, y));
    return sum;
}

TEST(FloatingControlFrameTest, SurfaceBorderAndShadow)
{
    FloatingControlFrame frame;
    frame.setPalette(palette(false));
    frame.resize(200, 42);
    EXPECT_DOUBLE_EQ(frame.cornerRadius(), 16.0);
    const QRectF control = frame.controlRect();
    EXPECT_EQ(control, QRectF(3.5, 3.5, 193, 35));

    const QImage img = test::renderOnWhite(frame);
    const int surface = qRound(0.988 * 255);
    EXPECT_NEAR(qGray(img.pixel(100, 21)), surface, 1);
    EXPECT_NEAR(qGray(img.pixel(100, 5)), surface, 1);
    // The border: 12 % black over the surface, on the pixel row 3..4.
    EXPECT_NEAR(qGray(img.pixel(100, 3)), surface * 0.88, 4);
    EXPECT_NEAR(qGray(img.pixel(100, 38)), surface * 0.88, 4);
    // Rounded corners: the corner pixel is outside the control.
    EXPECT_GT(qGray(img.pixel(4, 4)), 245);

    // A faint shadow below (offset 0.5 down), less above.
    const int below = darkness(img, 39) + darkness(img, 40);
    const int above = darkness(img, 1) + darkness(img, 2);
    EXPECT_GT(below, 0);
    EXPECT_GT(below, above);
}

TEST(FloatingControlFrameTest, DarkAppearanceHasAStrongerShadowAndALightBorder)
{
    FloatingControlFrame light;
    light.setPalette(palette(false));
    light.resize(200, 42);
    FloatingControlFrame dark;
    dark.setPalette(palette(true));
    dark.resize(200, 42);
    const QImage l = test::renderOnWhite(light);
    const QImage d = test::renderOnWhite(dark);
    EXPECT_GT(darkness(d, 39) + darkness(d, 40), darkness(l, 39) + darkness(l, 40));
    // The surface itself is the same in both appearances.
    EXPECT_EQ(l.pixel(100, 21), d.pixel(100, 21));
    // The border takes the (light) text colour in the dark appearance.
    EXPECT_GT(qGray(d.pixel(100, 3)), qGray(l.pixel(100, 3)));
}

// The control drawn as the shape itself: shadow, surface, border.
QImage drawnDirectly(const QRectF& rect, qreal radius, const QPalette& pal, const QColor& background)
{
    QImage image(260, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2.0);
    RoundedShadow::paint(painter, rect, r, FloatingControlPainter::kShadowBlur,
                         QPointF(0, FloatingControlPainter::kShadowOffsetY),
                         KestrumTheme::controlShadow().resolved(pal));
    QPainterPath shape;
    shape.addRoundedRect(rect, r, r);
    painter.fillPath(shape, KestrumTheme::floatingControlSurface());
    QPen pen(KestrumTheme::controlBorder(pal), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    return image;
}

QImage drawnAsControl(const QRectF& rect, qreal radius, const QPalette& pal, const QColor& background)
{
    QImage image(260, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    FloatingControlPainter::paint(painter, rect, radius, pal);
    return image;
}

// Drawn from a kept piece, a control has the pixels of the shape itself, in
// both appearances: wide and narrow controls on half pixels (as the widgets
// place them), one too short to stretch, and ones drawn directly (off the
// half-pixel grid).
TEST(FloatingControlPainterTest, PiecesDrawTheControlsOwnPixels)
{
    struct Case {
        const char* name;
        QRectF rect;
        qreal radius;
    };
    const Case cases[] = {
        {"search field", QRectF(3.5, 3.5, 193, 35), 16},
        {"menu button", QRectF(10.5, 20.5, 150, 35), 16},
        {"paging button", QRectF(40.5, 10.5, 90, 29), 16},
        {"too short to stretch", QRectF(20.5, 30.5, 24, 24), 16},
        {"odd height, small radius", QRectF(7.5, 9.5, 120, 31), 8},
        {"off the half-pixel grid", QRectF(10.25, 20.5, 150, 35), 16},
        {"fractional size", QRectF(10.5, 20.5, 150.5, 35), 16},
    };
    for (const bool dark : {false, true}) {
        const QPalette pal = palette(dark);
        const QColor background = dark ? QColor(30, 30, 32) : QColor(Qt::white);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? ", dark" : ", light"));
            // Up to 2 in a channel: the piece's surface and border are blended
            // with each other first, then with what lies beneath (8-bit rounding).
            const QImage expected = drawnDirectly(c.rect, c.radius, pal, background);
            EXPECT_LE(largestDifference(drawnAsControl(c.rect, c.radius, pal, background), expected), 2);
            // Again, from the kept piece.
            EXPECT_LE(largestDifference(drawnAsControl(c.rect, c.radius, pal, background), expected), 2);
        }
    }
}

TEST(FloatingControlFrameTest, ChildrenStayInsideTheControl)
{
    FloatingControlFrame frame;
    const QMargins m = frame.contentsMargins();
    EXPECT_GE(m.top(), FloatingControlPainter::kShadowMargin);
    EXPECT_GE(m.left(), FloatingControlPainter::kShadowMargin);
}

} // namespace
