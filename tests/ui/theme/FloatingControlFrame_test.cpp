#include "core/l10n/KestrumTheme.h"
#include "ui/theme/FloatingControlFrame.h"
#include "ui/theme/FloatingControlPainter.h"
#include "support/WidgetRender.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kestrum;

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

TEST(FloatingControlFrameTest, ChildrenStayInsideTheControl)
{
    FloatingControlFrame frame;
    const QMargins m = frame.contentsMargins();
    EXPECT_GE(m.top(), FloatingControlPainter::kShadowMargin);
    EXPECT_GE(m.left(), FloatingControlPainter::kShadowMargin);
}

} // namespace
