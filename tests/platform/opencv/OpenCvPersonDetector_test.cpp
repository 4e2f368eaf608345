/*
 * Runs the person detector on pictures drawn in memory and compares its count with a known answer.
 * Text, noise, plain areas and bars must give zero, while figures() draws a chosen number of
 * silhouettes, so both false alarms and misses show up. The detectors use the default face
 * cascade, except in the one test that names a file which does not exist.
 */
#include "platform/opencv/OpenCvPersonDetector.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QImage textScreenshot()
{
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    // Baselines run from 30 to 774 in steps of 24, which gives 32 rows.
    for (int y = 30; y < 780; y += 24)
        p.drawText(20, y, QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit 0123456789 (){}"));
    // Painted after the text, the side panel covers whatever part of a row runs past x = 900, and
    // it reaches the right edge at 1280.
    p.fillRect(900, 0, 380, 800, QColor(230, 232, 240));
    return image;
}

} // namespace

TEST(OpenCvPersonDetector, LoadsTheSystemFaceCascade)
{
    EXPECT_FALSE(OpenCvPersonDetector::defaultCascadeFile().isEmpty());
    EXPECT_TRUE(OpenCvPersonDetector().hasFaceCascade());
}

TEST(OpenCvPersonDetector, FindsNobodyOnATextScreenshot)
{
    const OpenCvPersonDetector detector;
    EXPECT_EQ(detector.countPersons(textScreenshot()), 0);
}

TEST(OpenCvPersonDetector, HandlesDegenerateAndUnusualImages)
{
    const OpenCvPersonDetector detector;
    EXPECT_EQ(detector.countPersons(QImage()), 0);

    QImage tiny(10, 10, QImage::Format_ARGB32);  // smaller than the detection window
    tiny.fill(Qt::transparent);
    EXPECT_EQ(detector.countPersons(tiny), 0);

    QImage plain(4000, 3000, QImage::Format_Indexed8);  // shrunk before detection
    plain.setColorTable({qRgb(40, 40, 40)});
    // Indexed pixels hold positions in the colour table, so 0 paints the whole image in its single
    // dark grey entry.
    plain.fill(0);
    EXPECT_EQ(detector.countPersons(plain), 0);

    QImage noise(640, 480, QImage::Format_Grayscale8);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int y = 0; y < noise.height(); ++y) {
        uchar* line = noise.scanLine(y);
        for (int x = 0; x < noise.width(); ++x)
            line[x] = static_cast<uchar>(random.bounded(256));
    }
    EXPECT_EQ(detector.countPersons(noise), 0);
}

TEST(OpenCvPersonDetector, AMissingCascadeLeavesTheFigureDetector)
{
    const OpenCvPersonDetector detector(QStringLiteral("/nonexistent/cascade.xml"));
    EXPECT_FALSE(detector.hasFaceCascade());
    // Losing the cascade must not make counting fail or invent people: the call still has to
    // return a plain zero.
    EXPECT_EQ(detector.countPersons(textScreenshot()), 0);
}

namespace {

// Dark standing figures (head, torso, arms, legs) on a light background.
QImage figures(int count, double scale = 1.0)
{
    // Each figure gets a column 200 units wide, with 100 more at either side: three figures need
    // 800 by 400, or 1600 by 800 at scale 2.
    QImage image(int((200 * count + 200) * scale), int(400 * scale), QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // The shapes below are given in unscaled units, and the painter enlarges them to match the
    // image size computed above.
    p.scale(scale, scale);
    for (int i = 0; i < count; ++i) {
        const double cx = 200 + 200 * i;
        const double top = 80;
        // A figure spans 80 to 300 vertically: head 80 to 108, torso 112 to 207, legs 200 to 300.
        // With the arms it is 64 units wide, from cx - 32 to cx + 32.
        p.drawEllipse(QPointF(cx, top + 14), 11, 14);
        p.drawRoundedRect(QRectF(cx - 22, top + 32, 44, 95), 10, 10);
        p.drawRoundedRect(QRectF(cx - 32, top + 36, 12, 80), 5, 5);
        p.drawRoundedRect(QRectF(cx + 20, top + 36, 12, 80), 5, 5);
        p.drawRoundedRect(QRectF(cx - 20, top + 120, 17, 100), 6, 6);
        p.drawRoundedRect(QRectF(cx + 3, top + 120, 17, 100), 6, 6);
    }
    return image;
}

} // namespace

TEST(OpenCvPersonDetector, CountsStandingFigures)
{
    const OpenCvPersonDetector detector;
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(detector.countPersons(figures(n)), n) << n;
    // Large images are shrunk first; figures of a large screenshot stay findable.
    EXPECT_EQ(detector.countPersons(figures(3, 2.0)), 3);
}

TEST(OpenCvPersonDetector, BarsOfTheSameSizeAreNoPeople)
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // The bars are 60 by 220 and start at the same height as the figures, 64 by 220, in the same
    // colours. Size and contrast therefore cannot tell them apart; the outline has to.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(150 + 200 * i, 80, 60, 220));
    p.end();
    EXPECT_EQ(OpenCvPersonDetector().countPersons(image), 0);
}
