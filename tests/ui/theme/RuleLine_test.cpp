/*
 * Holds RuleLine to the picture a plain QFrame line gives. Both are drawn by the same helper at
 * the same size on the same background, and the two images must be equal. The expected image is
 * made at run time, so no line position or colour is written down here.
 */
#include "ui/theme/RuleLine.h"

#include <QFrame>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// A frame drawn on a plain background, as it shows in a window.
QImage drawn(QFrame& frame, const QSize& size)
{
    QWidget background;
    background.setAutoFillBackground(true);
    QPalette palette = background.palette();
    palette.setColor(QPalette::Window, QColor(246, 246, 246));
    background.setPalette(palette);
    // Leaves ten pixels around the frame, so anything drawn beyond its edges would show in the
    // comparison.
    background.resize(size + QSize(20, 20));
    frame.setParent(&background);
    frame.setGeometry(QRect(QPoint(10, 10), size));
    frame.setStyleSheet(QStringLiteral("color: rgba(0,0,0,25);"));
    frame.show();
    const QImage image = background.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The frame belongs to the caller, while a QWidget deletes its children. Still parented, it
    // would be destroyed along with background on return.
    frame.setParent(nullptr);
    return image;
}

} // namespace

// Where Qt's own frame draws its line, and in its colour.
TEST(RuleLineTest, DrawsTheLineAQFrameDraws)
{
    struct Case {
        Qt::Orientation orientation;
        QSize size;
    };
    // Thicknesses of 1, 3, 4 and 6 cover odd and even sizes, where the middle falls differently.
    const Case cases[] = {
        {Qt::Vertical, QSize(3, 640)}, {Qt::Vertical, QSize(1, 200)}, {Qt::Vertical, QSize(4, 50)},
        {Qt::Horizontal, QSize(800, 3)}, {Qt::Horizontal, QSize(300, 1)}, {Qt::Horizontal, QSize(120, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        SCOPED_TRACE(c.size.height());
        QFrame qt;
        qt.setFrameShape(c.orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
        RuleLine ours(c.orientation);
        const QImage expected = drawn(qt, c.size);
        const QImage actual = drawn(ours, c.size);
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected);
        // The line is there at all.
        EXPECT_NE(expected.pixel(10 + c.size.width() / 2, 10 + c.size.height() / 2), qRgb(246, 246, 246));
    }
}
