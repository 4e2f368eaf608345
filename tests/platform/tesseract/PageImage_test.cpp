#include "platform/tesseract/PageImage.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A window: a title bar, a sidebar of another shade and lines of text every
// `pitch` pixels.
QImage window(QSize size, bool dark, int pitch = 20)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(dark ? QColor(32, 33, 36) : QColor(252, 252, 252));
    QPainter p(&image);
    p.fillRect(0, 0, size.width(), 28, dark ? QColor(45, 46, 50) : QColor(225, 228, 235));
    p.fillRect(0, 28, size.width() / 5, size.height() - 28, dark ? QColor(40, 41, 45) : QColor(240, 241, 245));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(dark ? QColor(225, 225, 225) : QColor(20, 20, 20));
    for (int y = 56; y < size.height() - 10; y += pitch)
        p.drawText(size.width() / 5 + 16, y, QStringLiteral("The quarterly report is due on Friday, Größe ändern."));
    return image.convertToFormat(QImage::Format_Grayscale8);
}

bool inkIn(const QImage& grey, int y)
{
    const uchar* row = grey.constScanLine(y);
    const auto [darkest, lightest] = std::minmax_element(row, row + grey.width());
    return *lightest - *darkest > 48;
}

} // namespace

TEST(PageImage, ADarkGroundIsLightOnDark)
{
    EXPECT_FALSE(PageImage::lightOnDark(window(QSize(800, 300), false)));
    EXPECT_TRUE(PageImage::lightOnDark(window(QSize(800, 300), true)));
    // A dark panel on a light page leaves the page light.
    QImage mixed = window(QSize(800, 300), false);
    QPainter(&mixed).fillRect(0, 0, 300, 300, QColor(30, 30, 30));
    EXPECT_FALSE(PageImage::lightOnDark(mixed));
    EXPECT_FALSE(PageImage::lightOnDark(QImage()));
}

// The cut lies in the middle third, on a row without ink with more empty
// rows around it, so that no text line is split.
TEST(PageImage, CutsBetweenLinesNearTheMiddle)
{
    for (const QSize size : {QSize(800, 300), QSize(1920, 1080), QSize(1280, 720)}) {
        const QImage page = window(size, false);
        const int cut = PageImage::cutRow(page, 100);
        ASSERT_GE(cut, size.height() / 3) << size.height();
        EXPECT_LT(cut, size.height() - size.height() / 3) << size.height();
        for (int y = cut - 1; y <= cut + 1; ++y)
            EXPECT_FALSE(inkIn(page, y)) << size.height() << " row " << y;
    }
}

TEST(PageImage, NoCutWhereInkCrossesEveryRowOrAHalfIsTooLow)
{
    // Lines too close for a band of empty rows between them.
    EXPECT_EQ(PageImage::cutRow(window(QSize(800, 600), false, 10), 100), -1);
    // A vertical rule down the whole page.
    QImage ruled = window(QSize(800, 600), false);
    QPainter(&ruled).fillRect(700, 0, 2, 600, QColor(60, 60, 60));
    EXPECT_EQ(PageImage::cutRow(ruled, 100), -1);
    // Cuttable, but not into halves that high.
    const QImage page = window(QSize(800, 300), false);
    EXPECT_GE(PageImage::cutRow(page, 100), 0);
    EXPECT_EQ(PageImage::cutRow(page, 151), -1);
    EXPECT_EQ(PageImage::cutRow(QImage(), 10), -1);
}

// Up to four strips, each cut where cutRow() would cut the part above it,
// top to bottom, none lower than asked.
TEST(PageImage, CutsATallPageIntoUpToFourStrips)
{
    const struct {
        QSize size;
        int minPart;
        qsizetype cuts;
    } cases[] = {
        {QSize(1920, 1080), 150, 3},
        {QSize(1280, 720), 150, 3},
        // Halves of 150 cannot be cut again.
        {QSize(800, 300), 100, 1},
        {QSize(800, 300), 151, 0},
    };
    for (const auto& c : cases) {
        const QImage page = window(c.size, false);
        const QList<int> cuts = PageImage::cutRows(page, c.minPart);
        ASSERT_EQ(cuts.size(), c.cuts) << c.size.height();
        int previous = 0;
        for (const int cut : cuts) {
            EXPECT_GE(cut - previous, c.minPart) << c.size.height() << " cut " << cut;
            for (int y = cut - 1; y <= cut + 1; ++y)
                EXPECT_FALSE(inkIn(page, y)) << c.size.height() << " row " << y;
            previous = cut;
        }
        if (!cuts.isEmpty()) {
            EXPECT_GE(c.size.height() - cuts.last(), c.minPart) << c.size.height();
        }
    }
    EXPECT_TRUE(PageImage::cutRows(QImage(), 10).isEmpty());
}
