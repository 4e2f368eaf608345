#include "ui/theme/RoundedPanel.h"
#include "ui/theme/RoundedShadow.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <functional>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

constexpr QSize kClipCanvas(440, 300);
const QColor kClipBackground(240, 240, 240);

// `paint` on a fresh canvas whose painter is moved by `offset`, under a
// system clip (device pixels) when one is given, as a widget repainted in
// part is painted.
QImage paintedClipped(const std::function<void(QPainter&)>& paint, const QPoint& offset, const QRegion& systemClip = {})
{
    QImage image(kClipCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(kClipBackground);
    if (!systemClip.isEmpty())
        image.paintEngine()->setSystemClip(systemClip);
    QPainter painter(&image);
    painter.translate(offset);
    paint(painter);
    return image;
}

// The canvas painted whole, kept inside `clip` only.
QImage maskedToClip(const QImage& whole, const QRegion& clip)
{
    QImage out(kClipCanvas, QImage::Format_ARGB32_Premultiplied);
    out.fill(kClipBackground);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (clip.contains(QPoint(x, y)))
                out.setPixel(x, y, whole.pixel(x, y));
        }
    }
    return out;
}

} // namespace

// A widget repainted in part (a clip of several rectangles) is drawn one
// rectangle at a time: the pixels inside the clip are those of the whole
// drawing, and nothing outside it changes. A clip mapped without the
// painter's offset, or a part left out, fails it.
TEST(ClipPartsTest, ShapesUnderAClipOfSeveralRectanglesAreTheWholeDrawingsPixels)
{
    QRegion clip(QRect(0, 0, 440, 40));
    clip += QRect(30, 70, 120, 150);
    clip += QRect(200, 90, 60, 30);
    clip += QRect(280, 60, 100, 200);
    ASSERT_GT(clip.rectCount(), 2);
    const QPoint offset(25, 15);
    const QColor border(30, 40, 50, 60);
    const QColor fill(20, 90, 200, 60);
    struct Case {
        const char* name;
        std::function<void(QPainter&)> paint;
    };
    const Case cases[] = {
        {"card border",
         [&](QPainter& p) { RoundedPanel::paint(p, QRectF(5, 5, 377, 256), 16, Qt::transparent, border); }},
        {"filled panel", [&](QPainter& p) { RoundedPanel::paint(p, QRectF(10, 20, 300, 200), 12, fill, border); }},
        {"shadow",
         [&](QPainter& p) {
             RoundedShadow::paint(p, QRectF(20, 20, 330, 220), 16, 12, QPointF(0, 4), QColor(0, 0, 0, 40), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = maskedToClip(paintedClipped(c.paint, offset), clip);
        EXPECT_EQ(paintedClipped(c.paint, offset, clip), expected);
    }
}
