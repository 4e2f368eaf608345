/*
 * Compares ShapedLine::draw with QPainter::drawText, pixel for pixel, on equal white canvases. One
 * test gives each combination of text, font, origin and direction a new ShapedLine. The other
 * sends a single ShapedLine through a series of changes, so that a shape kept from an earlier draw
 * would show up as a wrong picture.
 */
#include "ui/theme/ShapedLine.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QImage canvas()
{
    QImage image(220, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The reference picture. Its canvas, pen and layout direction must stay the same as in drawnLine,
// so that the drawing call is the one difference between the two.
QImage drawnText(const QPointF& origin, const QString& text, const QFont& font, Qt::LayoutDirection direction)
{
    QImage image = canvas();
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setPen(QColor(0, 122, 255));
    painter.setFont(font);
    painter.drawText(origin, text);
    return image;
}

// Takes the line by reference, so whatever it keeps from one call is still there in the next.
QImage drawnLine(ShapedLine& line, const QPointF& origin, const QString& text, const QFont& font,
                 Qt::LayoutDirection direction)
{
    QImage image = canvas();
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    painter.setPen(QColor(0, 122, 255));
    line.draw(painter, origin, text, font);
    return image;
}

QFont fontOf(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

// The same pixels as QPainter::drawText: scripts that need fallback fonts,
// right-to-left runs, fractional origins, heavy and regular weights.
TEST(ShapedLineTest, DrawsWhatDrawTextDraws)
{
    const QStringList texts{"#",          "design", "a-very-long-tag-nam…", "Übersetzung",
                            "日本語タグ", "مرحبا",  "mixed עברית text"};
    for (const QString& text : texts) {
        for (const QFont& font : {fontOf(11, QFont::Normal), fontOf(13, QFont::Black)}) {
            // The fractional origins catch a line that rounds its position to whole pixels where
            // drawText does not.
            for (const QPointF& origin : {QPointF(3, 14), QPointF(8.25, 14.37), QPointF(19.6, 15.73)}) {
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    // A new line for each combination, so nothing kept from the one before can
                    // help or spoil the result.
                    ShapedLine line;
                    EXPECT_EQ(drawnLine(line, origin, text, font, direction), drawnText(origin, text, font, direction))
                        << text.toStdString() << " at " << origin.x() << "," << origin.y();
                }
            }
        }
    }
}

// One line drawn again with another text, font or direction draws the new
// one, not the shape it kept.
TEST(ShapedLineTest, FollowsItsTextFontAndDirection)
{
    ShapedLine line;
    const QPointF origin(4, 16);
    const QFont regular = fontOf(12, QFont::Normal);
    struct Step {
        QString text;
        QFont font;
        Qt::LayoutDirection direction;
    };
    // Steps two to four each change a single thing: the text, then the weight, then the pixel
    // size. The sixth changes the direction alone, with mixed text whose runs are placed
    // differently by it. The last returns to the first step's input after others have been drawn.
    const QList<Step> steps{{"design", regular, Qt::LeftToRight},
                            {"poetry", regular, Qt::LeftToRight},
                            {"poetry", fontOf(12, QFont::Black), Qt::LeftToRight},
                            {"poetry", fontOf(15, QFont::Black), Qt::LeftToRight},
                            {"abc שלום", regular, Qt::LeftToRight},
                            {"abc שלום", regular, Qt::RightToLeft},
                            {"design", regular, Qt::LeftToRight}};
    QImage previous;
    for (const Step& step : steps) {
        const QImage drawn = drawnLine(line, origin, step.text, step.font, step.direction);
        EXPECT_EQ(drawn, drawnText(origin, step.text, step.font, step.direction)) << step.text.toStdString();
        // Shows that the step really changes the picture; otherwise a stale shape could pass the
        // comparison above. On the first step previous is a null image, which differs from any
        // drawn one.
        EXPECT_NE(drawn, previous) << step.text.toStdString();
        previous = drawn;
    }
}
