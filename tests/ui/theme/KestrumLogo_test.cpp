#include "ui/theme/KestrumLogo.h"
#include "ui/theme/KestrumLogoPainter.h"
#include "ui/theme/KestrumMenuBarLogo.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QImage paintLogo(int width, int height, bool background)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    KestrumLogoPainter::paint(painter, QRectF(0, 0, width, height), background);
    painter.end();
    return image;
}

QImage renderWidget(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Largest difference of any channel of any pixel; -1 when the sizes differ.
int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                          qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

TEST(KestrumLogoTest, GridFitsTheSmallerSideCentred)
{
    const QRectF wide(0, 0, 300, 150);
    EXPECT_DOUBLE_EQ(KestrumLogoPainter::scale(wide), 1.0);
    EXPECT_EQ(KestrumLogoPainter::gridPoint(wide, 0, 0), QPointF(75, 0));
    EXPECT_EQ(KestrumLogoPainter::gridPoint(wide, 150, 150), QPointF(225, 150));
    EXPECT_DOUBLE_EQ(KestrumLogoPainter::vLineWidth(wide), 18.0);
    EXPECT_DOUBLE_EQ(KestrumLogoPainter::bracketLineWidth(wide), 1.5);

    const QRectF tray(0, 0, 24, 24);
    EXPECT_DOUBLE_EQ(KestrumLogoPainter::scale(tray), 0.16);
    EXPECT_NEAR(KestrumLogoPainter::vLineWidth(tray), 2.88, 1e-12);
    EXPECT_DOUBLE_EQ(KestrumLogoPainter::bracketLineWidth(tray), 1.0); // floor, not 0.24

    EXPECT_EQ(KestrumLogoPainter::backgroundRect(QRectF(0, 0, 150, 150)), QRectF(20, 20, 110, 110));
    EXPECT_EQ(KestrumLogoPainter::bandsPath(QRectF(0, 0, 150, 150)).boundingRect(), QRectF(36, 40, 78, 70));
    EXPECT_EQ(KestrumLogoPainter::cornersPath(QRectF(0, 0, 150, 150)).boundingRect(), QRectF(25, 25, 100, 100));
}

TEST(KestrumLogoTest, TheVShowsOnlyInsideTheBands)
{
    // 150 px: one pixel per grid unit. The left arm's centre line runs
    // x = 43 + (y - 35) * 0.4, the right one mirrored around x = 75.
    const QImage img = paintLogo(150, 150, false);
    auto armX = [](int y) { return 43.0 + (y - 35) * 0.4; };

    for (const int y : {45, 50, 72, 80, 100, 106}) { // inside bands
        EXPECT_EQ(img.pixel(int(armX(y)), y), qRgba(255, 255, 255, 255)) << y;
        EXPECT_EQ(img.pixel(int(150 - armX(y)), y), qRgba(255, 255, 255, 255)) << y;
    }
    for (const int y : {36, 38, 58, 62, 85, 90, 112, 116}) { // above, between, below the bands
        EXPECT_EQ(alphaAt(img, int(armX(y)), y), 0) << y;
        EXPECT_EQ(alphaAt(img, int(150 - armX(y)), y), 0) << y;
    }
    // The point of the V, still inside the last band, and cut off below it.
    EXPECT_EQ(alphaAt(img, 75, 105), 255);
    EXPECT_EQ(alphaAt(img, 75, 112), 0);
    // Between the arms inside a band: empty.
    EXPECT_EQ(alphaAt(img, 75, 48), 0);
    // The stroke's outer edge would reach x = 35.7 at the top band: cut at 36.
    for (int y = 40; y < 56; ++y) {
        EXPECT_EQ(alphaAt(img, 35, y), 0) << y;
        EXPECT_EQ(alphaAt(img, 114, y), 0) << y;
    }
    // Nothing at all outside the brackets' square.
    for (int i = 0; i < 150; ++i) {
        EXPECT_EQ(alphaAt(img, i, 10), 0);
        EXPECT_EQ(alphaAt(img, 10, i), 0);
        EXPECT_EQ(alphaAt(img, i, 140), 0);
        EXPECT_EQ(alphaAt(img, 140, i), 0);
    }
}

TEST(KestrumLogoTest, BracketsAreWhiteAt92Percent)
{
    // 300 px: the 3-pixel bracket lines cover whole pixels.
    const QImage img = paintLogo(300, 300, false);
    const int a = qRound(0.92 * 255);
    // Left line of the top-left bracket: x 48.5..51.5, y 50..96.
    EXPECT_NEAR(alphaAt(img, 49, 70), a, 1);
    EXPECT_NEAR(alphaAt(img, 50, 70), a, 1);
    EXPECT_EQ(qRed(img.pixel(50, 70)), qAlpha(img.pixel(50, 70))); // white (premultiplied)
    EXPECT_EQ(alphaAt(img, 46, 70), 0);
    EXPECT_EQ(alphaAt(img, 53, 70), 0);
    // Each bracket ends at grid 48: nothing at 49.5 units down the left edge.
    EXPECT_EQ(alphaAt(img, 50, 99), 0);
    // The four corners.
    for (const QPoint p : {QPoint(50, 50), QPoint(249, 50), QPoint(50, 249), QPoint(249, 249)})
        EXPECT_NEAR(alphaAt(img, p.x(), p.y()), a, 1) << p.x() << "," << p.y();
    // The centre of the frame is empty.
    EXPECT_EQ(alphaAt(img, 150, 20), 0);
    EXPECT_EQ(alphaAt(img, 150, 150), 0);
}

TEST(KestrumLogoTest, BracketWidthFloorAtTraySize)
{
    // At 24 px the bracket line is 1 px wide (x 3.5..4.5), so the two pixels
    // it straddles add up to one fully covered pixel at 92 %.
    const QImage img = paintLogo(24, 24, false);
    // Row 5 lies above the first band, so only the bracket is there.
    const int total = alphaAt(img, 3, 5) + alphaAt(img, 4, 5);
    EXPECT_NEAR(total, qRound(0.92 * 255), 8);
    EXPECT_EQ(alphaAt(img, 2, 5), 0);
    EXPECT_EQ(alphaAt(img, 5, 5), 0);
}

TEST(KestrumLogoTest, BackgroundSquareSpansUnits20To130)
{
    const QImage img = paintLogo(150, 150, true);
    const QRgb black = qRgba(0, 0, 0, 255);
    EXPECT_EQ(img.pixel(20, 75), black);
    EXPECT_EQ(img.pixel(129, 75), black);
    EXPECT_EQ(img.pixel(75, 20), black);
    EXPECT_EQ(img.pixel(75, 129), black);
    EXPECT_EQ(img.pixel(21, 21), black);
    EXPECT_EQ(alphaAt(img, 19, 75), 0);
    EXPECT_EQ(alphaAt(img, 130, 75), 0);
    EXPECT_EQ(alphaAt(img, 75, 19), 0);
    EXPECT_EQ(alphaAt(img, 75, 130), 0);
    // The mark stays white on it.
    EXPECT_EQ(img.pixel(48, 48), qRgba(255, 255, 255, 255));
}

TEST(KestrumLogoTest, WidgetDrawsASquareCentredInAWideSpace)
{
    KestrumLogo logo(true);
    logo.resize(300, 150);
    EXPECT_EQ(logo.logoRect(), QRectF(75, 0, 150, 150));
    EXPECT_EQ(logo.accessibleName(), "Kestrum");
    EXPECT_TRUE(logo.hasHeightForWidth());
    EXPECT_EQ(logo.heightForWidth(80), 80);

    const QImage img = renderWidget(logo);
    // The black square spans 95..205 horizontally; nothing left or right of it.
    for (int y = 0; y < 150; y += 5) {
        EXPECT_EQ(alphaAt(img, 94, y), 0) << y;
        EXPECT_EQ(alphaAt(img, 205, y), 0) << y;
    }
    EXPECT_EQ(img.pixel(96, 75), qRgba(0, 0, 0, 255));
    EXPECT_EQ(img.pixel(75 + 48, 48), qRgba(255, 255, 255, 255)); // the V's left arm
    // Same picture as the square painted on its own, shifted by 75.
    EXPECT_EQ(maxDifference(img.copy(75, 0, 150, 150), paintLogo(150, 150, true)), 0);
}

TEST(KestrumLogoTest, WidgetWithoutBackgroundDrawsOnlyTheMark)
{
    KestrumLogo logo(false);
    logo.resize(150, 150);
    EXPECT_EQ(maxDifference(renderWidget(logo), paintLogo(150, 150, false)), 0);
    EXPECT_EQ(alphaAt(renderWidget(logo), 21, 75), 0);
}

TEST(KestrumLogoTest, TrayPixmapIsTheMarkOnItsSquareAtTheScreensPixelRatio)
{
    const QPixmap normal = KestrumMenuBarLogo::pixmap(KestrumMenuBarLogo::defaultSize(), 1.0);
    EXPECT_EQ(normal.size(), QSize(24, 24));
    EXPECT_EQ(maxDifference(normal.toImage(), paintLogo(24, 24, true)), 0);

    const QPixmap dense = KestrumMenuBarLogo::pixmap(QSize(24, 24), 2.0);
    EXPECT_EQ(dense.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(dense.devicePixelRatio(), 2.0);
    EXPECT_EQ(dense.deviceIndependentSize(), QSizeF(24, 24));
    // Drawn at 48 device pixels, not scaled up from 24: the 1-point bracket
    // line (x 3.5..4.5 points) covers device pixels 7 and 8 in full, on the
    // black square that starts at device pixel 6.4.
    const QImage d = dense.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_NEAR(qRed(d.pixel(7, 10)), qRound(0.92 * 255), 1);
    EXPECT_NEAR(qRed(d.pixel(8, 10)), qRound(0.92 * 255), 1);
    EXPECT_EQ(alphaAt(d, 9, 10), 255);
    EXPECT_EQ(qRed(d.pixel(9, 10)), 0);
    EXPECT_EQ(alphaAt(d, 5, 10), 0);

    // The view and the drawn image agree for the same square (no background).
    KestrumLogo view(false);
    view.resize(48, 48);
    EXPECT_EQ(maxDifference(renderWidget(view), paintLogo(48, 48, false)), 0);
}

// The icon must read on a white panel as on a black one: on either, a shape
// of a few dozen pixels stands far from the panel's colour (a white mark
// alone has none on white).
TEST(KestrumLogoTest, TrayIconStandsOutOnLightAndDarkPanels)
{
    const QImage icon = KestrumMenuBarLogo::pixmap(QSize(24, 24), 1.0).toImage();
    for (const QColor panel : {QColor(Qt::white), QColor(240, 240, 240), QColor(Qt::black), QColor(36, 36, 40)}) {
        QImage shown(icon.size(), QImage::Format_RGB32);
        shown.fill(panel);
        QPainter painter(&shown);
        painter.drawImage(0, 0, icon);
        painter.end();
        int contrasting = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                contrasting += qAbs(qGray(shown.pixel(x, y)) - qGray(panel.rgb())) > 128;
        EXPECT_GE(contrasting, 30) << panel.name().toStdString();
    }
}

TEST(KestrumLogoTest, TrayPixmapForAScreenUsesItsRatio)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPixmap pm = KestrumMenuBarLogo::pixmap(screen);
    EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), screen->devicePixelRatio());
    EXPECT_EQ(pm.deviceIndependentSize(), QSizeF(24, 24));
    EXPECT_EQ(maxDifference(pm.toImage(), KestrumMenuBarLogo::pixmap(QSize(24, 24), screen->devicePixelRatio()).toImage()), 0);
}

TEST(KestrumLogoTest, TrayIconDrawsOnDemandForAnyRatio)
{
    const QIcon icon = KestrumMenuBarLogo::icon();
    ASSERT_FALSE(icon.isNull());
    const QPixmap pm = icon.pixmap(QSize(24, 24), 1.5);
    EXPECT_EQ(pm.size(), QSize(36, 36));
    EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 1.5);
    EXPECT_EQ(maxDifference(pm.toImage(), KestrumMenuBarLogo::pixmap(QSize(24, 24), 1.5).toImage()), 0);
    EXPECT_GT(maxDifference(pm.toImage(), paintLogo(36, 36, true)), 0); // the 1-point floor is in points
}

} // namespace
