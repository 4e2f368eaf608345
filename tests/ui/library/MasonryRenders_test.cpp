// Renders the screenshot grid (with one tile hovered and picked) as a PNG for
// people to look at (docs/images/library when KESTRUM_REVIEW_IMAGES_DIR is set).
#include "LibraryFixtures.h"
#include "core/library/ScreenshotThumbnails.h"
#include "core/store/PromptItem.h"
#include "support/BackgroundWork.h"
#include "ui/library/ScreenshotMasonryView.h"
#include "ui/library/ScreenshotTileView.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Runs the grid through its real loading path before painting it: picture sizes first, since they
// fix the layout, then the thumbnails. The picture is saved before the layout checks, so it is
// there to look at even when one of them fails.
TEST(MasonryRenders, GridWithAHoveredPickedTile)
{
    LibraryFiles files;
    ScreenshotThumbnails thumbnails(files.files());
    const QSize shapes[] = {{1600, 900}, {900, 1400}, {1200, 1200}, {1920, 800}, {1000, 1300}, {1400, 1000},
                            {800, 1600}, {1600, 1000}};
    const char* categories[] = {"code", "design", "web", "image_video", "writing", "general"};
    QList<PromptItem> prompts;
    // Categories repeat every 6 prompts and shapes every 8, so the 24 prompts hold each shape
    // three times with differing categories.
    for (int i = 0; i < 24; ++i) {
        PromptItem prompt;
        prompt.id = QUuid::createUuid();
        prompt.captureTypeRaw = QStringLiteral("screenshot");
        prompt.category = QString::fromLatin1(categories[i % 6]);
        const QSize shape = shapes[i % 8];
        // Half the size keeps the proportions and saves work: 1600 x 900 becomes 800 x 450. The
        // index is also the seed, so neighbours differ in colour.
        prompt.imageFilePath = files.writeImage(samplePicture(shape.width() / 2, shape.height() / 2, i));
        prompts.append(prompt);
    }

    ScreenshotMasonryView grid(thumbnails, ScreenshotMasonryView::Options());
    grid.setPalette(lightPalette());
    grid.resize(1000, 760);
    grid.setPrompts(prompts);
    grid.setSelectedIDs({prompts[1].id});
    // The spy must exist before show(), which may start the size loading.
    QSignalSpy sized(&grid, &ScreenshotMasonryView::sizesLoaded);
    grid.show();
    ASSERT_TRUE(sized.wait(5000));
    ASSERT_EQ(grid.layoutGeometry().columns(), 4);
    // Every tile in view gets its picture.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // An empty tile list would pass as well; the count of placed tiles further down rules
            // that out.
            for (ScreenshotTileView* tile : grid.tiles()) {
                if (!tile->hasImage())
                    return false;
            }
            return true;
        },
        5000));
    ScreenshotTileView* hovered = grid.tileFor(prompts[1].id);
    ASSERT_NE(hovered, nullptr);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(hovered, &enter);
    ASSERT_TRUE(hovered->isHovered());

    const QImage image = renderOn(grid, lightPalette());
    ASSERT_TRUE(image.save(QDir(reviewImagesFolder()).filePath("masonry-grid.png")));

    EXPECT_TRUE(hovered->isPicked());
    QSet<int> columnLefts;
    QList<QRect> placed;
    for (int i = 0; i < prompts.size(); ++i) {
        ScreenshotTileView* tile = grid.tileFor(prompts[i].id);
        // Prompts without a visible tile are skipped, because the grid need not have one for each
        // prompt.
        if (!tile || !tile->isVisible())
            continue;
        const QRect at(tile->mapTo(&grid, QPoint()), tile->size());
        // Comparing with the tiles placed so far covers every pair once.
        for (const QRect& other : placed)
            EXPECT_FALSE(at.intersects(other)) << i;
        placed.append(at);
        columnLefts.insert(at.left());
        // Tiles keep their screenshot's shape.
        const QSize shape = shapes[i % 8];
        EXPECT_NEAR(double(at.width()) / at.height(), double(shape.width()) / shape.height(), 0.05) << i;
        // The picture is drawn, not the blank placeholder.
        if (image.rect().contains(at.center())) {
            // The sample hues are strongly coloured: QColor(52, 120, 246) has a saturation of 201
            // out of 255, far above the limit of 40.
            EXPECT_GT(image.pixelColor(at.center()).hsvSaturation(), 40) << i;
        }
    }
    EXPECT_GE(placed.size(), 4);
    // Tiles in one column share their left edge, so four columns give exactly four distinct
    // values.
    EXPECT_EQ(columnLefts.size(), 4);
    // The storage and thumbnails are locals of this test, so background work has to end before
    // they are destroyed.
    test::waitForBackgroundWork(10000);
}

} // namespace
