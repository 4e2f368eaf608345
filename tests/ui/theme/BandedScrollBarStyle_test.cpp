#include "ui/theme/BandedScrollBarStyle.h"

#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrum;

namespace {

QImage barImage(QStyle* style, Qt::Orientation orientation, const QSize& size, int value)
{
    QScrollBar bar(orientation);
    bar.setStyle(style);
    bar.setRange(0, 1000);
    bar.setPageStep(120);
    bar.setValue(value);
    bar.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    bar.render(&image);
    return image;
}

} // namespace

// Painted in bands, a scroll bar has the pixels of one that is painted whole:
// tall ones whose height is and is not a number of whole bands, a handle at
// either end and across a band's edge, one shorter than a band, and a
// horizontal one. A band left out or drawn at the wrong place fails it.
TEST(BandedScrollBarStyleTest, ABarPaintedInBandsIsTheBarPaintedWhole)
{
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(plain);
    BandedScrollBarStyle banded(QStyleFactory::create(QStringLiteral("Fusion")));
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        QSize size;
        int value;
    };
    const int band = BandedScrollBarStyle::kBandRows;
    const Case cases[] = {
        {"tall, at the top", Qt::Vertical, QSize(15, 540), 0},
        {"tall, in the middle", Qt::Vertical, QSize(15, 540), 470},
        {"whole bands, at the end", Qt::Vertical, QSize(15, band * 12), 1000},
        {"shorter than a band", Qt::Vertical, QSize(15, band - 3), 500},
        {"horizontal", Qt::Horizontal, QSize(600, 15), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(barImage(&banded, c.orientation, c.size, c.value),
                  barImage(plain.get(), c.orientation, c.size, c.value));
    }
}
