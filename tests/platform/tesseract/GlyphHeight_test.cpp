#include "platform/tesseract/GlyphHeight.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QImage rendered(const char* family, int pixelSize, bool dark, const QString& text)
{
    QImage image(900, 200, QImage::Format_RGB32);
    image.fill(dark ? QColor(32, 33, 36) : QColor(250, 250, 250));
    QPainter p(&image);
    // A panel of another shade and a rule: neither is a letter.
    p.fillRect(0, 0, 120, 200, dark ? QColor(50, 52, 56) : QColor(225, 228, 235));
    p.fillRect(140, 150, 700, 2, dark ? QColor(200, 200, 200) : QColor(60, 60, 60));
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(dark ? QColor(225, 225, 225) : QColor(25, 25, 25));
    p.drawText(140, 40 + pixelSize, text);
    p.drawText(140, 40 + 3 * pixelSize, text);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

// The typical letter lies between the x-height and the cap height of the
// font, on light and dark backgrounds and for Latin and Cyrillic alike.
TEST(GlyphHeight, FollowsTheFontSize)
{
    const QString latin = QStringLiteral("The quarterly report is due on Friday, please review the draft.");
    const QString cyrillic = QString::fromUtf8("Привет! Я посмотрел документ, всё выглядит хорошо.");
    const struct {
        const char* family;
        int pixelSize;
        bool dark;
        const QString& text;
    } cases[] = {
        {"DejaVu Sans", 10, false, latin},      {"DejaVu Sans", 13, false, latin},
        {"DejaVu Sans", 13, true, latin},       {"DejaVu Serif", 18, false, latin},
        {"DejaVu Sans Mono", 12, true, latin},  {"DejaVu Sans", 24, false, latin},
        {"DejaVu Sans", 14, false, cyrillic},   {"DejaVu Serif", 36, true, cyrillic},
    };
    for (const auto& c : cases) {
        const int height = GlyphHeight::median(rendered(c.family, c.pixelSize, c.dark, c.text));
        EXPECT_GE(height, c.pixelSize * 45 / 100) << c.family << " " << c.pixelSize << (c.dark ? " dark" : "");
        EXPECT_LE(height, c.pixelSize * 75 / 100) << c.family << " " << c.pixelSize << (c.dark ? " dark" : "");
    }
    // Larger type, taller letters.
    EXPECT_LT(GlyphHeight::median(rendered("DejaVu Sans", 12, false, latin)),
              GlyphHeight::median(rendered("DejaVu Sans", 24, false, latin)));
}

TEST(GlyphHeight, NoTextNoHeight)
{
    QImage blank(400, 100, QImage::Format_Grayscale8);
    blank.fill(250);
    EXPECT_EQ(GlyphHeight::median(blank), 0);
    EXPECT_EQ(GlyphHeight::median(QImage()), 0);
    // A few shapes are no text to judge by.
    QImage few = blank.convertToFormat(QImage::Format_RGB32);
    QPainter(&few).fillRect(10, 10, 8, 8, Qt::black);
    EXPECT_EQ(GlyphHeight::median(few), 0);
}
