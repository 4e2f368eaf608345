/*
 * Checks a single screenshot tile on its own: when it loads its thumbnail, what it shows
 * meanwhile, and which clicks it reports. Each tile is built hidden around a file path, and
 * showing it starts a load through a thumbnail store shared by the whole fixture. Results come
 * back through the event loop, so tests wait for a signal, or drain the background work where no
 * signal is expected. Counters in the fixture record the open, select and delete callbacks.
 */
#include "LibraryFixtures.h"
#include "core/library/ScreenshotThumbnails.h"
#include "support/BackgroundWork.h"
#include "ui/library/BusyIndicator.h"
#include "ui/library/ScreenshotTileView.h"
#include "ui/library/TileCategoryBadge.h"
#include "ui/library/TileCheckbox.h"
#include "ui/library/TileDeleteButton.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrum;
using namespace kestrum::test;

namespace {

// Every background load has run and what it posted back has been delivered.
void settleLoads()
{
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(test::waitForBackgroundWork(5000));
    QCoreApplication::sendPostedEvents();
}

class ScreenshotTileViewTest : public testing::Test {
protected:
    // Background reads use the files and caches below: let them finish first.
    void TearDown() override { test::waitForBackgroundWork(10000); }

    std::unique_ptr<ScreenshotTileView> tile(const std::optional<QString>& path, const QString& category = "code")
    {
        auto view = std::make_unique<ScreenshotTileView>(thumbnails);
        // Each tile gets a fresh ID, so two tiles made from one path have only the file in common.
        view->setEntry({QUuid::createUuid(), path, category});
        view->setOnOpen([this] { ++opened; });
        view->setOnToggleSelect([this] { ++toggled; });
        view->setOnDelete([this] { ++deleted; });
        view->resize(232, 130);
        return view;
    }

    LibraryFiles files;
    ScreenshotThumbnails thumbnails{files.files()};
    // Raised by callbacks that capture the fixture, so a tile must not outlive it; the tests keep
    // their tiles in local variables, which go first.
    int opened = 0, toggled = 0, deleted = 0;
};

TEST_F(ScreenshotTileViewTest, LoadsItsThumbnailWhenShown)
{
    auto view = tile(files.writeImage(samplePicture(4000, 1000, 0)));
    EXPECT_FALSE(view->hasImage());
    QSignalSpy loaded(view.get(), &ScreenshotTileView::imageLoaded);
    view->show();
    ASSERT_TRUE(loaded.wait(5000));
    // The picture is scaled down with its proportions kept: 4000x1000 becomes 800x200, a fifth
    // each way.
    EXPECT_EQ(view->image().size(), QSize(800, 200));
}

TEST_F(ScreenshotTileViewTest, TellsTheImageSizeFromItsHeaderBeforeTheThumbnail)
{
    const QString path = files.writeImage(samplePicture(4000, 1000, 0));
    // The expected size is read back from the file instead of assumed to be 4000x1000, so the test
    // depends only on the stored image keeping its 4:1 shape.
    const QSize header = QImageReader(path).size();
    ASSERT_TRUE(header.isValid());
    ASSERT_EQ(header.width(), header.height() * 4);
    auto view = tile(path);
    QList<QString> events;
    QSize told;
    QObject::connect(view.get(), &ScreenshotTileView::pixelSizeRead, view.get(), [&](QSize size) {
        events << "size";
        told = size;
    });
    QObject::connect(view.get(), &ScreenshotTileView::imageLoaded, view.get(), [&] { events << "image"; });
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasImage(); }, 5000));
    // The order matters to a host that lays tiles out by shape: it can resize the tile before
    // there is a picture to draw.
    EXPECT_EQ(events, QList<QString>({"size", "image"}));
    EXPECT_EQ(told, header);
}

TEST_F(ScreenshotTileViewTest, WithoutAnImagePathThePlaceholderStaysAndNothingLoads)
{
    auto view = tile(std::nullopt);
    view->show();
    settleLoads();
    EXPECT_FALSE(view->hasImage());
    EXPECT_EQ(thumbnails.decodeCount(), 0);
    // isVisible() is true only if the parents are shown too, so this needs the show() above.
    EXPECT_TRUE(view->findChild<BusyIndicator*>()->isVisible());
}

TEST_F(ScreenshotTileViewTest, AnUnreadableFileIsTriedAgainAtTheNextShowing)
{
    const QUuid id = QUuid::createUuid();
    const QString path = files.files().imageFilePath(id);
    auto view = tile(path);
    view->show();
    // A failed load gives no imageLoaded to wait for, so the work is drained instead. That also
    // makes sure the first attempt is over before the file is written.
    settleLoads();
    EXPECT_FALSE(view->hasImage());
    ASSERT_TRUE(files.files().saveImage(samplePicture(300, 200, 1), id));
    // The new file alone changes nothing; it is the next show() that starts another attempt, and a
    // visible tile has to be hidden first to get one.
    view->hide();
    QSignalSpy loaded(view.get(), &ScreenshotTileView::imageLoaded);
    view->show();
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_TRUE(view->hasImage());
}

TEST_F(ScreenshotTileViewTest, TwoTilesOfOneFileShareOneThumbnail)
{
    const QString path = files.writeImage(samplePicture(1000, 600, 2));
    auto first = tile(path);
    QSignalSpy firstLoaded(first.get(), &ScreenshotTileView::imageLoaded);
    first->show();
    ASSERT_TRUE(firstLoaded.wait(5000));
    auto second = tile(path);
    QSignalSpy secondLoaded(second.get(), &ScreenshotTileView::imageLoaded);
    second->show();
    ASSERT_TRUE(secondLoaded.wait(5000));
    // The first tile finishes before the second is made, so the second is served from the cache:
    // it still emits imageLoaded, but the decode count stays at 1.
    EXPECT_EQ(thumbnails.decodeCount(), 1);
    EXPECT_EQ(thumbnails.cachedCount(), 1);
}

TEST_F(ScreenshotTileViewTest, AnAnnotatedImageShowsItsNewContent)
{
    const QUuid id = QUuid::createUuid();
    const QString path = *files.files().saveImage(samplePicture(400, 300, 0), id);
    auto view = std::make_unique<ScreenshotTileView>(thumbnails);
    const ScreenshotTileView::Entry entry{id, path, "code"};
    view->setEntry(entry);
    QSignalSpy loaded(view.get(), &ScreenshotTileView::imageLoaded);
    view->show();
    ASSERT_TRUE(loaded.wait(5000));
    const QSize before = view->image().size();

    ASSERT_TRUE(files.fileClockPassed(path));
    ASSERT_TRUE(files.files().saveImage(samplePicture(400, 100, 3), id)); // written in place
    // ID, path and category are the same as before, so the tile cannot tell from the entry that
    // anything changed; the new content has to be noticed from the file.
    view->setEntry(entry); // the record was saved: the grid hands the tile its prompt again
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_NE(view->image().size(), before);
    // Both pictures are saved 400 wide, so it is the height that tells the new one from the old.
    EXPECT_EQ(view->image().size(), QSize(400, 100));
}

TEST_F(ScreenshotTileViewTest, HoverShowsTheControlsAndLeavingHidesThemEvenWhenPicked)
{
    auto view = tile(files.writeImage(samplePicture(400, 300, 0)), "image_video");
    view->show();
    // Picked before any hover, to show that being picked does not by itself make the checkbox
    // visible.
    view->setPicked(true);
    EXPECT_FALSE(view->checkbox()->isVisible());
    hover(*view, true);
    EXPECT_TRUE(view->checkbox()->isVisible());
    EXPECT_TRUE(view->deleteButton()->isVisible());
    EXPECT_TRUE(view->badge()->isVisible());
    EXPECT_TRUE(view->checkbox()->isPicked());
    EXPECT_EQ(view->badge()->text(), "Image & Video");
    EXPECT_EQ(view->checkbox()->accessibleName(), "Select for delete");
    EXPECT_EQ(view->deleteButton()->accessibleName(), "Delete screenshot");
    hover(*view, false);
    EXPECT_FALSE(view->checkbox()->isVisible());
}

TEST_F(ScreenshotTileViewTest, PickAndDeleteDoNotOpenTheImageDoes)
{
    auto view = tile(files.writeImage(samplePicture(400, 300, 0)));
    view->show();
    hover(*view, true);
    QTest::mouseClick(view->checkbox(), Qt::LeftButton);
    QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(toggled, 1);
    EXPECT_EQ(deleted, 1);
    // Checked after both clicks: a press on a control must not also reach the tile beneath it and
    // open the image.
    EXPECT_EQ(opened, 0);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(opened, 1);
}

TEST_F(ScreenshotTileViewTest, DestroyingATileWhileItsThumbnailIsMadeIsSafe)
{
    auto view = tile(files.writeImage(samplePicture(3000, 2000, 4)));
    view->show();
    // The tile goes before the event loop has run again, so a result of its load can only arrive
    // when the tile no longer exists. Draining the work then delivers whatever was posted, and
    // reaching the end without a crash is the test.
    view.reset();
    settleLoads();
    SUCCEED();
}

} // namespace
