/*
 * Sets two opposite demands on the person detector: rendered interface text must count zero, and a
 * real photograph of people at least one, so a detector that gives one fixed answer cannot pass
 * both. textImage() draws the text pages in memory, and the first test feeds it each combination
 * of font, size, theme and content. The photograph is read from an installed package and has to be
 * there for the second test.
 */
#include "platform/opencv/OpenCvPersonDetector.h"

#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A photo with a player in front of a crowd, from the OpenCV examples package.
const QString kPhotoWithPeople = QStringLiteral("/usr/share/doc/opencv-doc/examples/data/messi5.jpg");

// Fills the height by cycling through lines, so the list must not be empty: its size is the
// divisor that picks the next line.
QImage textImage(QSize size, const char* family, int pixelSize, bool dark, const QStringList& lines, bool grid)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(dark ? QColor(30, 30, 34) : QColor(250, 250, 250));
    QPainter p(&image);
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    p.setFont(font);
    int i = 0;
    // Rows stand two type sizes apart and stop one size before the bottom. At 12 px in a height of
    // 300 the baselines run from 24 to 264, 11 rows; at 28 px in 800 they run from 56 to 728, 13
    // rows.
    for (int y = pixelSize * 2; y < size.height() - pixelSize; y += pixelSize * 2, ++i) {
        p.setPen(dark ? QColor(220, 220, 220) : QColor(20, 20, 20));
        // The left edge steps through 20, 32 and 44, so rows do not all start in one straight
        // column.
        p.drawText(20 + (i % 3) * 12, y, lines[i % lines.size()]);
        if (grid) {
            p.setPen(dark ? QColor(90, 90, 95) : QColor(200, 200, 205));
            // The rule falls between two rows: at 12 px a baseline of 24 has its rule at 30, and
            // the next baseline is 48.
            p.drawLine(10, y + pixelSize / 2, size.width() - 10, y + pixelSize / 2);
        }
    }
    return image;
}

} // namespace

// Rendered interface text of every kind counts nobody: code, tables, prose,
// large and small type, light and dark.
TEST(PersonsOnTextAndPhotos, RenderedTextCountsNobody)
{
    const QStringList code{"def fibonacci(n: int) -> int:", "    if n < 2:", "        return n",
                           "    return fibonacci(n - 1) + fibonacci(n - 2)",
                           "for (auto& x : items) { total += x->value(); }"};
    const QStringList table{"Region   | Q1    | Q2    | Q3", "North    | 1,204 | 1,310 | 1,422",
                            "South    |   980 | 1,002 |   995"};
    const QStringList prose{"Inbox  Drafts  Archive  Settings  Help", "The quarterly report is due on Friday.",
                            QString::fromUtf8("Привет! Документ выглядит хорошо."),
                            QString::fromUtf8("Die Größe der Schriftart — Übersicht"),
                            QString::fromUtf8("Mañana: café, niño, señor — ¿qué?")};
    const OpenCvPersonDetector detector;
    int images = 0;
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
        for (int pixelSize : {12, 28}) {
            for (bool dark : {false, true}) {
                // Detection shrinks large images first; one large one per font is enough.
                const QSize size = (pixelSize == 28 && !dark) ? QSize(1280, 800) : QSize(800, 300);
                // The lists are held by reference, which works because code, table and prose
                // outlive the loops.
                const struct {
                    const QStringList& lines;
                    bool grid;
                } kinds[] = {{code, false}, {table, true}, {prose, false}};
                for (const auto& kind : kinds) {
                    ++images;
                    EXPECT_EQ(detector.countPersons(textImage(size, family, pixelSize, dark, kind.lines, kind.grid)), 0)
                        << family << " " << pixelSize << "px dark=" << dark << " " << kind.lines.first().toStdString();
                }
            }
        }
    }
    // Three fonts, two sizes, two themes and three kinds make 3 * 2 * 2 * 3 = 36; a combination
    // dropped by an edit to the loops shows here.
    EXPECT_EQ(images, 36);
}

TEST(PersonsOnTextAndPhotos, APhotoOfPeopleCountsAtLeastOne)
{
    // A missing photo fails the test instead of skipping it.
    ASSERT_TRUE(QFileInfo::exists(kPhotoWithPeople)) << "install opencv-doc (scripts/deps.d/ocr.txt)";
    const QImage photo(kPhotoWithPeople);
    // Separates a photo that cannot be decoded from one in which nobody is found.
    ASSERT_FALSE(photo.isNull());
    // This is a lower bound only: how many of the crowd are found besides the player is left open.
    EXPECT_GE(OpenCvPersonDetector().countPersons(photo), 1);
}
