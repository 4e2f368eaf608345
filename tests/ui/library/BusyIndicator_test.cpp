#include "ui/library/BusyIndicator.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QImage shot(BusyIndicator& indicator)
{
    return indicator.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The most opaque pixel: the arc's colour at half its alpha.
QColor strongest(const QImage& image)
{
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
        }
    }
    return QColor::fromRgba(best);
}

BusyIndicator* shown(int side, const QColor& text)
{
    auto* indicator = new BusyIndicator(side);
    QPalette palette = indicator->palette();
    palette.setColor(QPalette::WindowText, text);
    indicator->setPalette(palette);
    indicator->setAttribute(Qt::WA_TranslucentBackground);
    indicator->resize(side, side);
    indicator->show();
    return indicator;
}

} // namespace

TEST(BusyIndicator, TurnsWhileShownInTheTextColour)
{
    std::unique_ptr<BusyIndicator> indicator(shown(24, Qt::black));
    const QImage first = shot(*indicator);
    ASSERT_GT(strongest(first).alpha(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shot(*indicator) != first; }, 2000));
}

TEST(BusyIndicator, EachSizeAndColourDrawsItsOwn)
{
    // Frames are kept between indicators: one of another colour or size must
    // not be handed the first one's.
    std::unique_ptr<BusyIndicator> black(shown(20, Qt::black));
    std::unique_ptr<BusyIndicator> red(shown(20, QColor(220, 0, 0)));
    std::unique_ptr<BusyIndicator> large(shown(40, Qt::black));
    const QColor blackArc = strongest(shot(*black));
    const QColor redArc = strongest(shot(*red));
    EXPECT_LT(blackArc.red(), 40);
    EXPECT_GT(redArc.red(), 150);
    EXPECT_LT(redArc.green(), 40);
    const QImage largeShot = shot(*large);
    EXPECT_EQ(largeShot.size(), QSize(40, 40));
    // The ring fills the larger square: ink near its edge.
    bool inkNearEdge = false;
    for (int y = 0; y < 40; ++y)
        inkNearEdge = inkNearEdge || qAlpha(largeShot.pixel(4, y)) > 0;
    EXPECT_TRUE(inkNearEdge);
}
