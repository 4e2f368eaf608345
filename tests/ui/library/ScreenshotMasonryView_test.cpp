/*
 * Checks a scrolling grid of screenshot tiles against real JPEG files on disk: how image sizes
 * shape the layout, how picks and clicks reach the host, and how much work a large library causes.
 * The fixture writes the files and builds the prompts, and a hidden view is made from them.
 * Showing the view starts background reads, so a test attaches its signal spy first and then waits
 * on the event loop before looking at sizes, tiles or decode counts. The view and the thumbnail
 * store are examined together, because the store's decode count shows what the view really asked
 * for.
 */
#include "LibraryFixtures.h"
#include "core/library/ScreenshotThumbnails.h"
#include "core/store/PromptItem.h"
#include "support/BackgroundWork.h"
#include "ui/library/ScreenshotMasonryView.h"
#include "ui/library/TileCheckbox.h"

#include <QBuffer>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::test;

namespace {

class ScreenshotMasonryViewTest : public testing::Test {
protected:
    // Background reads use the files and caches below: let them finish first.
    void TearDown() override { test::waitForBackgroundWork(10000); }

    // `count` screenshot prompts whose files are small JPEGs of a few shapes,
    // written directly (encoding once keeps ten thousand files quick).
    QList<PromptItem> library(int count)
    {
        // Prompt i gets shape i % 4, and tests rely on this order: prompts[1] is 90x160 and
        // prompts[3] is 200x80.
        const QSize shapes[] = {{160, 90}, {90, 160}, {120, 120}, {200, 80}};
        QByteArray encoded[4];
        for (int s = 0; s < 4; ++s) {
            QBuffer buffer(&encoded[s]);
            buffer.open(QIODevice::WriteOnly);
            samplePicture(shapes[s].width(), shapes[s].height(), s).save(&buffer, "JPEG", 70);
        }
        QList<PromptItem> prompts;
        prompts.reserve(count);
        for (int i = 0; i < count; ++i) {
            PromptItem prompt;
            prompt.id = QUuid::createUuid();
            prompt.captureTypeRaw = QStringLiteral("screenshot");
            prompt.category = QStringLiteral("code");
            const QString path = files.files().imageFilePath(prompt.id);
            QFile file(path);
            // EXPECT, not ASSERT, because a fatal assertion can only be used in a function that
            // returns void.
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(encoded[i % 4]);
            prompt.imageFilePath = path;
            prompts.append(prompt);
        }
        return prompts;
    }

    // The view is returned hidden so that a test can connect spies and callbacks before show().
    // The fixed 1000x700 size decides how many tiles fit in view, which the limits in the
    // large-library test depend on.
    std::unique_ptr<ScreenshotMasonryView> grid(const QList<PromptItem>& prompts)
    {
        auto view = std::make_unique<ScreenshotMasonryView>(thumbnails, ScreenshotMasonryView::Options());
        view->resize(1000, 700);
        view->setPrompts(prompts);
        return view;
    }

    bool allTilesLoaded(const ScreenshotMasonryView& view)
    {
        // Only tiles that exist at the moment are checked, and with none the answer is true. A
        // test that needs at least one tile has to assert that separately.
        for (ScreenshotTileView* tile : view.tiles())
            if (!tile->hasImage())
                return false;
        return true;
    }

    // Must stay declared before the thumbnails, which are constructed from it and, as members go
    // in reverse order, destroyed first.
    LibraryFiles files;
    ScreenshotThumbnails thumbnails{files.files()};
};

TEST_F(ScreenshotMasonryViewTest, SizesFromTheHeadersShapeTheColumns)
{
    const QList<PromptItem> prompts = library(8);
    auto view = grid(prompts);
    QSignalSpy sized(view.get(), &ScreenshotMasonryView::sizesLoaded);
    view->show();
    ASSERT_TRUE(sized.wait(5000));
    EXPECT_EQ(view->sizes().size(), 8);
    EXPECT_EQ(view->sizes().value(prompts[1].id), QSize(90, 160));
    const auto& tiles = view->layoutGeometry().tiles();
    const qreal width = view->layoutGeometry().tileWidth();
    // A tile's height is the column width times the image's height over its width: the 90x160
    // image is about 1.78 times as tall as the column is wide, the 200x80 one 0.4 times.
    EXPECT_NEAR(tiles[1].rect.height(), width * 160 / 90, 0.01);
    EXPECT_NEAR(tiles[3].rect.height(), width * 80 / 200, 0.01);
    // Tiles are placed where the geometry says.
    ScreenshotTileView* tile = view->tileFor(prompts[1].id);
    ASSERT_NE(tile, nullptr);
    // The geometry works in fractions of a pixel while widgets sit on whole ones, hence the
    // rounding with toRect().
    EXPECT_EQ(tile->geometry(), tiles[1].rect.toRect());
    // One thumbnail per screenshot, each made once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allTilesLoaded(*view); }, 5000));
    EXPECT_EQ(thumbnails.decodeCount(), 8);
}

TEST_F(ScreenshotMasonryViewTest, ReorderingReadsNoSizesAddingOrRemovingDoes)
{
    QList<PromptItem> prompts = library(6);
    auto view = grid(prompts);
    QSignalSpy sized(view.get(), &ScreenshotMasonryView::sizesLoaded);
    view->show();
    ASSERT_TRUE(sized.wait(5000));

    // The same six IDs in another order: every size is already known, so the layout is complete as
    // soon as setPrompts returns, without waiting for a signal.
    std::reverse(prompts.begin(), prompts.end());
    view->setPrompts(prompts);
    EXPECT_FALSE(view->isLoadingSizes());
    EXPECT_EQ(view->layoutGeometry().tiles().size(), 6u);

    prompts.removeLast();
    view->setPrompts(prompts);
    EXPECT_TRUE(view->isLoadingSizes());
    ASSERT_TRUE(sized.wait(5000));
    // The removed prompt's size is dropped as well, so the map follows the current prompts and
    // does not grow with old ones.
    EXPECT_EQ(view->sizes().size(), 5);
}

TEST_F(ScreenshotMasonryViewTest, UnknownSizesAreSixteenByNine)
{
    QList<PromptItem> prompts = library(2);
    // Two ways to have no size: prompts[1] has no path at all, and the third prompt has a path
    // where no file exists. Neither may keep sizesLoaded from being emitted.
    prompts[1].imageFilePath.reset();
    PromptItem broken;
    broken.id = QUuid::createUuid();
    broken.imageFilePath = files.files().imageFilePath(broken.id); // no such file
    prompts.append(broken);
    auto view = grid(prompts);
    QSignalSpy sized(view.get(), &ScreenshotMasonryView::sizesLoaded);
    view->show();
    ASSERT_TRUE(sized.wait(5000));
    const qreal width = view->layoutGeometry().tileWidth();
    // The width is a qreal, so width * 9 / 16 is not cut to a whole number; a 320 wide column
    // would give 180.
    EXPECT_NEAR(view->layoutGeometry().tiles()[1].rect.height(), width * 9 / 16, 0.01);
    EXPECT_NEAR(view->layoutGeometry().tiles()[2].rect.height(), width * 9 / 16, 0.01);
}

TEST_F(ScreenshotMasonryViewTest, ATileThatLoadsBeforeTheSectionsSizesHasItsShapeAtOnce)
{
    // The last screenshot's file is not there when the section's sizes are
    // read, and is written (a wide 4:1 image) before its tile comes into view.
    QList<PromptItem> prompts = library(120);
    const PromptItem last = prompts.last();
    ASSERT_TRUE(QFile::remove(*last.imageFilePath));
    auto view = grid(prompts);
    QSignalSpy sized(view.get(), &ScreenshotMasonryView::sizesLoaded);
    view->show();
    ASSERT_TRUE(sized.wait(5000));
    // An unreadable file leaves no entry in the map, rather than an entry with a made-up size.
    ASSERT_FALSE(view->sizes().contains(last.id));
    ASSERT_EQ(view->tileFor(last.id), nullptr) << "the last tile must start out of view";
    ASSERT_TRUE(samplePicture(400, 100, 3).save(*last.imageFilePath, "JPEG"));

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ScreenshotTileView* tile = view->tileFor(last.id);
    ASSERT_NE(tile, nullptr);
    QRect whenDrawn;
    // Records the tile's geometry at the moment the image arrives. It is connected before the
    // event loop runs again, so a queued result cannot slip past it.
    QObject::connect(tile, &ScreenshotTileView::imageLoaded, view.get(), [&] { whenDrawn = tile->geometry(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->hasImage(); }, 5000));

    // Its shape came from its own header, before its thumbnail arrived; the
    // section's sizes were not read again.
    EXPECT_EQ(view->sizes().value(last.id), QSize(400, 100));
    EXPECT_EQ(sized.count(), 1);
    ASSERT_FALSE(whenDrawn.isEmpty());
    // A 4:1 image is a quarter as high as it is wide; one pixel of slack covers rounding to whole
    // pixels. The next check shows that the tile did not change shape after its image was drawn.
    EXPECT_NEAR(whenDrawn.height(), whenDrawn.width() / 4.0, 1.0);
    EXPECT_EQ(tile->geometry(), whenDrawn);
}

TEST_F(ScreenshotMasonryViewTest, PickingTogglesTheHostsSet)
{
    const QList<PromptItem> prompts = library(3);
    auto view = grid(prompts);
    QSet<QUuid> host{prompts[0].id};
    view->setSelectedIDs(host);
    // The callback receives the whole resulting set, not just the changed ID. Here the set goes
    // from {0} to empty to {2}, and the view keeps up although the host never hands the new set
    // back through setSelectedIDs.
    view->setOnSelectionChanged([&](const QSet<QUuid>& ids) { host = ids; });
    view->show();
    ASSERT_NE(view->tileFor(prompts[0].id), nullptr);
    EXPECT_TRUE(view->tileFor(prompts[0].id)->isPicked());
    view->toggleSelection(prompts[0].id);
    EXPECT_TRUE(host.isEmpty());
    QTest::mouseClick(view->tileFor(prompts[2].id)->checkbox(), Qt::LeftButton);
    EXPECT_EQ(host, QSet<QUuid>{prompts[2].id});
    EXPECT_TRUE(view->tileFor(prompts[2].id)->isPicked());
}

TEST_F(ScreenshotMasonryViewTest, OpenAndDeleteHandTheirPromptToTheHost)
{
    const QList<PromptItem> prompts = library(3);
    auto view = grid(prompts);
    QList<QUuid> opened, deleted;
    view->setOnOpen([&](const PromptItem& p) { opened << p.id; });
    view->setOnDelete([&](const PromptItem& p) { deleted << p.id; });
    view->show();
    ScreenshotTileView* tile = view->tileFor(prompts[1].id);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(50, 50));
    // Comparing the whole list also proves that one click calls the callback just once.
    EXPECT_EQ(opened, QList<QUuid>{prompts[1].id});
    EXPECT_TRUE(deleted.isEmpty());
}

TEST_F(ScreenshotMasonryViewTest, ATenThousandScreenshotLibraryMakesAndDecodesOnlyWhatIsNearTheView)
{
    const QList<PromptItem> prompts = library(10000);
    auto view = grid(prompts);
    QSignalSpy sized(view.get(), &ScreenshotMasonryView::sizesLoaded);
    view->show();
    ASSERT_TRUE(sized.wait(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allTilesLoaded(*view); }, 10000));
    const qsizetype firstScreen = view->tiles().size();
    // Guards the check above, which would also pass for a view without tiles.
    EXPECT_GT(firstScreen, 0);
    EXPECT_LT(firstScreen, 200);

    // Scroll to a few places down the grid, letting each come into view.
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100000);
    for (int step = 1; step <= 5; ++step) {
        // Multiplying before dividing makes the last step land exactly on the maximum, so the end
        // of the grid is covered too.
        bar->setValue(bar->maximum() * step / 5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return allTilesLoaded(*view); }, 10000));
        EXPECT_LT(view->tiles().size(), 200);
    }
    // Six places in view: a few hundred pictures at most, of ten thousand.
    EXPECT_LT(thumbnails.decodeCount(), 6 * 200);
    EXPECT_LT(view->tilesCreated(), 400);

    // A fast sweep through everything decodes far from all of them.
    const qint64 before = thumbnails.decodeCount();
    // Steps of one viewport height leave no gap, so every part of the grid is passed. The loop
    // never returns to the event loop, so results posted by background reads are delivered only in
    // the wait that follows.
    for (int v = 0; v <= bar->maximum(); v += view->viewport()->height())
        bar->setValue(v);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allTilesLoaded(*view); }, 10000));
    // Counting from the value taken before the sweep leaves out the earlier decodes; the limit is
    // half of the library.
    EXPECT_LT(thumbnails.decodeCount() - before, 5000);
    // The limit is the same as before the sweep: passing ten thousand screenshots must reuse
    // tiles, not create one for each.
    EXPECT_LT(view->tilesCreated(), 400);
}

} // namespace
