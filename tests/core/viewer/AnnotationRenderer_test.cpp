/*
 * Renders annotations onto white pictures and samples pixels to see where strokes, fills and text
 * land. Positions are fractions of the picture's size, while stroke widths, arrow heads, fonts and
 * box widths are multiplied by a scale k, the picture's pixel width over its width in points. The
 * text tests also lay out the same kind of text directly with TextBoxLayout, and the last test
 * covers the choice of fonts.
 */
#include "ViewerTestSupport.h"
#include "core/viewer/AnnotationFonts.h"
#include "core/viewer/AnnotationRenderer.h"
#include "core/viewer/TextBoxLayout.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// The size is in pixels whatever the ratio; a higher ratio only makes the picture smaller in
// points.
QImage whitePicture(int w, int h, qreal ratio = 1)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDevicePixelRatio(ratio);
    return image;
}

// The limits leave room for antialiasing at the edges of a stroke.
bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

bool isWhite(QRgb c)
{
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}

// Red strongly diluted: the 15 % fill over white.
bool isTint(QRgb c)
{
    // Red at 15 % over white keeps red at 255 and leaves green at 0.85 · 255, about 217, inside
    // the accepted range.
    return qRed(c) > 245 && qGreen(c) > 200 && qGreen(c) < 235;
}

ImageAnnotation redShape(ImageAnnotationTool tool, QPointF a, QPointF b, qreal width = 3)
{
    return ImageAnnotation::shape(tool, a, b, QColor(255, 0, 0), width);
}

} // namespace

TEST(AnnotationRenderer, ShapesLandOnTheirPixelsAtFullSize)
{
    // On 400 by 200 pixels the rectangle runs from (40, 20) to (160, 120), the line lies at y =
    // 40, and the ellipse fills the box from (200, 100) to (360, 180).
    const QImage picture = whitePicture(400, 200);
    const QList<ImageAnnotation> list{
        redShape(ImageAnnotationTool::rect, {0.1, 0.1}, {0.4, 0.6}),
        redShape(ImageAnnotationTool::line, {0.6, 0.2}, {0.9, 0.2}),
        redShape(ImageAnnotationTool::ellipse, {0.5, 0.5}, {0.9, 0.9})};
    const QImage out = AnnotationRenderer::render(picture, list);
    ASSERT_EQ(out.size(), QSize(400, 200));
    EXPECT_TRUE(isRed(out.pixel(40, 60)));   // left side of the rectangle
    EXPECT_TRUE(isRed(out.pixel(100, 20)));  // its top side
    EXPECT_TRUE(isRed(out.pixel(160, 100))); // its right side
    EXPECT_TRUE(isTint(out.pixel(100, 60))); // inside: the faint fill
    EXPECT_TRUE(isWhite(out.pixel(100, 140)));
    EXPECT_TRUE(isRed(out.pixel(300, 40)));  // the line
    EXPECT_TRUE(isWhite(out.pixel(300, 46)));
    EXPECT_TRUE(isRed(out.pixel(200, 140))); // the ellipse's leftmost point
    // Measured from the centre (280, 140) with radii 80 and 40, (75/80)² + (37/40)² is about 1.73;
    // above 1 means outside.
    EXPECT_TRUE(isWhite(out.pixel(205, 103))); // its box corner is outside it
    EXPECT_TRUE(isTint(out.pixel(280, 140)));
    // The source picture is untouched.
    EXPECT_TRUE(isWhite(picture.pixel(40, 60)));
}

TEST(AnnotationRenderer, ArrowHeadsScaleWithTheStrokeAndThePicture)
{
    for (qreal ratio : {1.0, 2.0}) {
        // 400 pixels; 400 or 200 points wide.
        const QImage picture = whitePicture(400, 400, ratio);
        const qreal k = AnnotationRenderer::sizeScale(picture);
        EXPECT_DOUBLE_EQ(k, ratio);
        const QImage out = AnnotationRenderer::render(
            picture, {redShape(ImageAnnotationTool::arrow, {0.1, 0.5}, {0.8, 0.5}, 3)});
        // Wings reach back k·15·cos 30° and out k·15·sin 30° from the head.
        const qreal back = k * 15 * std::cos(M_PI / 6);
        const qreal side = k * 15 * 0.5;
        // Samples the wing at four fifths of its length, so the point is inside the stroke and not
        // at its tip. The head is at x = 0.8 · 400 = 320, which gives (310, 194) for k = 1 and
        // (299, 188) for k = 2.
        const QPoint wing(qRound(320 - back * 0.8), qRound(200 - side * 0.8));
        EXPECT_TRUE(isRed(out.pixel(wing))) << ratio;
        EXPECT_TRUE(isRed(out.pixel(200, 200))) << ratio;
        // Stroke width k·3: a pixel 2 away from the shaft is red only at k = 2.
        EXPECT_EQ(isRed(out.pixel(200, 202)), ratio == 2.0) << ratio;
        // The shaft starts at x = 40, so nothing may be drawn this far left.
        EXPECT_TRUE(isWhite(out.pixel(30, 200)));
    }
}

TEST(AnnotationRenderer, ABackwardsRectangleGivesTheSamePixels)
{
    const QImage picture = whitePicture(120, 90);
    const QImage a = AnnotationRenderer::render(picture, {redShape(ImageAnnotationTool::rect, {0.2, 0.3}, {0.7, 0.8})});
    const QImage b = AnnotationRenderer::render(picture, {redShape(ImageAnnotationTool::rect, {0.7, 0.8}, {0.2, 0.3})});
    EXPECT_EQ(a, b);
}

TEST(AnnotationRenderer, TextHangsFromItsCornerWrapsAtTheScaledWidthAndEmptyTextDrawsNothing)
{
    const QImage picture = whitePicture(800, 400, 2); // k = 2
    ImageAnnotation box = ImageAnnotation::textBox({0.25, 0.25}, QColor(0, 0, 255), 3, "System Font", 18);
    box.text = QStringLiteral("Wide words wrap here at the box edge again and again");
    // Scaled by k this is 240 pixels, and the 18-point font becomes 36 pixels. The corner lies at
    // (0.25 · 800, 0.25 · 400) = (200, 100).
    box.boxWidth = 120;
    const QImage out = AnnotationRenderer::render(picture, {box});

    // Blue ink lies only right of and below the corner (200, 100) and within
    // the box's 240-pixel width.
    int minX = 800, maxX = 0, minY = 400, maxY = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            // White paper has full blue as well, so it is the low red that marks ink.
            if (qBlue(c) > 150 && qRed(c) < 120) {
                minX = qMin(minX, x);
                maxX = qMax(maxX, x);
                minY = qMin(minY, y);
                maxY = qMax(maxY, y);
            }
        }
    // If no ink was found, the starting values remain, 800 against 0, and the test stops here.
    ASSERT_LE(minX, maxX) << "no text drawn";
    EXPECT_GE(minX, 200);
    // Leaves a little room for the blank space in front of the first letter.
    EXPECT_LT(minX, 215);
    EXPECT_LE(maxX, 200 + 240);
    EXPECT_GE(minY, 100);
    EXPECT_LT(minY, 100 + 36);
    // Several lines of 36-pixel text.
    EXPECT_GT(maxY - minY, 3 * 36);

    const QFont font = AnnotationFonts::font("System Font", 36, false, false);
    QImage probe(10, 10, QImage::Format_RGB32);
    // 3780 dots per metre is about 96 dots per inch.
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    EXPECT_GE(TextBoxLayout(*box.text, font, 240, &probe).lineCount(), 4);

    // Empty text and absent text must both give the same picture as an empty list.
    box.text = QString();
    ImageAnnotation absent = box;
    absent.text.reset();
    EXPECT_EQ(AnnotationRenderer::render(picture, {box, absent}), AnnotationRenderer::render(picture, {}));
}

TEST(AnnotationRenderer, LineBreaksInATextBoxStartNewLines)
{
    const QFont font = AnnotationFonts::font("System Font", 18, false, false);
    QImage probe(10, 10, QImage::Format_RGB32);
    // The height of one line is the unit for the cases below. At a width of 400 these short words
    // do not wrap, so line breaks alone decide the count.
    const qreal lineHeight = TextBoxLayout(QStringLiteral("one"), font, 400, &probe).size().height();
    // A carriage return followed by a line feed counts as one break, and an empty line between two
    // breaks still takes up a line.
    const struct {
        const char* text;
        qsizetype lines;
    } cases[] = {{"one", 1},          {"one\ntwo", 2},     {"one\r\ntwo", 2}, {"one\rtwo", 2},
                 {"one\n\ntwo", 3}, {"a\nb\nc\nd", 4}, {"one\u2029two", 2}};
    for (const auto& c : cases) {
        const TextBoxLayout layout(QString::fromUtf8(c.text), font, 400, &probe);
        EXPECT_EQ(layout.lineCount(), c.lines) << c.text;
        EXPECT_NEAR(layout.size().height(), c.lines * lineHeight, 1) << c.text;
    }

    // Drawn into the picture: two bands of ink, one line apart, not one line.
    const QImage picture = whitePicture(400, 200);
    ImageAnnotation box = ImageAnnotation::textBox({0.05, 0.05}, QColor(0, 0, 255), 3, "System Font", 18);
    box.boxWidth = 380;
    box.text = QStringLiteral("IIII\nIIII");
    const QImage out = AnnotationRenderer::render(picture, {box});
    QList<int> inkRows;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (qBlue(out.pixel(x, y)) > 150 && qRed(out.pixel(x, y)) < 120) {
                inkRows.append(y);
                // One inked pixel is enough, so each row is listed once and in rising order.
                break;
            }
    ASSERT_FALSE(inkRows.isEmpty());
    // The first row opens a band and every jump of more than one row opens another: rows 12, 13,
    // 14, 30, 31 would give two.
    int bands = 1;
    for (qsizetype i = 1; i < inkRows.size(); ++i)
        bands += inkRows[i] > inkRows[i - 1] + 1 ? 1 : 0;
    EXPECT_EQ(bands, 2);
    EXPECT_GT(inkRows.last() - inkRows.first(), lineHeight);
}

TEST(AnnotationRenderer, APictureWithoutPixelsRendersNothing)
{
    EXPECT_TRUE(AnnotationRenderer::render(QImage(), {}).isNull());
    // A point width of 1 or less counts as 1: k is the pixel width.
    EXPECT_DOUBLE_EQ(AnnotationRenderer::sizeScale(whitePicture(50, 10, 100)), 50);
}

TEST(AnnotationFonts, MissingFamiliesFallBackToTheInterfaceFont)
{
    const QFont system = AnnotationFonts::font("System Font", 18, false, false);
    const QFont missing = AnnotationFonts::font("No Such Family Kestrum", 18, false, false);
    // Compared with the result for "System Font", so the test does not depend on which fonts a
    // machine has.
    EXPECT_EQ(system.families(), missing.families());
    EXPECT_EQ(system.family(), missing.family());
    const QFont bold = AnnotationFonts::font("System Font", 18, true, true, true);
    EXPECT_TRUE(bold.bold());
    EXPECT_TRUE(bold.italic());
    EXPECT_TRUE(bold.underline());
    // This name is shown in a shorter form, while an ordinary family name is shown unchanged.
    EXPECT_EQ(AnnotationFonts::displayName("System Font"), QString("System"));
    EXPECT_EQ(AnnotationFonts::displayName("Georgia"), QString("Georgia"));
    EXPECT_EQ(AnnotationFonts::families().size(), 20);
    EXPECT_EQ(AnnotationFonts::sizes().size(), 17);
}
