/*
 * Checks how pictures on disk become card thumbnails, using real files in a temporary data folder.
 * A path is checked, its file decoded and scaled down, and the result cached; pixelSize gives the
 * dimensions without decoding. The decode and cache counters show whether a call reused an entry
 * or read the picture again. The last two tests load a card's text and picture together through
 * PromptCardContent, with a revision for each file.
 */
#include "core/library/PromptCardContent.h"
#include "core/library/ScreenshotThumbnails.h"
#include "core/store/FileStorageManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <thread>

using namespace kestrum;

namespace {

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Writes an image as a JPEG into the data folder, as a prompt's picture.
QString writeJpeg(FileStorageManager& files, const QImage& image,
                  QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone)
{
    const QString path = files.imageFilePath(QUuid::createUuid());
    QImageWriter writer(path, "jpeg");
    // For JPEG this writes an orientation tag and leaves the pixels unturned, so turning them is
    // left to the reader.
    writer.setTransformation(orientation);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return path;
}

class ScreenshotThumbnailsTest : public testing::Test {
protected:
    // Declaration order matters: files needs the folder's path and thumbnails needs files.
    // Destruction runs the other way, so the folder is removed last.
    QTemporaryDir dir;
    FileStorageManager files{dir.filePath("Data")};
    ScreenshotThumbnails thumbnails{files};
};

TEST_F(ScreenshotThumbnailsTest, LongSideIsAtMost800AndSmallImagesStayAsTheyAre)
{
    const QString wide = writeJpeg(files, solid(4000, 1000, Qt::red));
    const auto thumb = thumbnails.thumbnail(wide);
    ASSERT_TRUE(thumb);
    // The long side goes from 4000 to 800, and the short one follows by the same factor of 5: 1000
    // to 200. Pictures already within 800 are not enlarged.
    EXPECT_EQ(thumb->size(), QSize(800, 200));

    const QString small = writeJpeg(files, solid(300, 120, Qt::blue));
    ASSERT_TRUE(thumbnails.thumbnail(small));
    EXPECT_EQ(thumbnails.thumbnail(small)->size(), QSize(300, 120));
}

TEST_F(ScreenshotThumbnailsTest, OrientationTurnsTheThumbnailAndTheHeaderSize)
{
    QImage image = solid(400, 100, Qt::white);
    const QString path = writeJpeg(files, image, QImageIOHandler::TransformationRotate90);
    const auto size = thumbnails.pixelSize(path);
    ASSERT_TRUE(size);
    // A quarter turn swaps the sides. Header size and thumbnail have to agree, or space measured
    // from the header would not fit the picture.
    EXPECT_EQ(*size, QSize(100, 400));
    const auto thumb = thumbnails.thumbnail(path);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), QSize(100, 400));
}

TEST_F(ScreenshotThumbnailsTest, PixelSizeComesFromTheHeaderWithoutDecoding)
{
    const QString path = writeJpeg(files, solid(1600, 900, Qt::green));
    EXPECT_EQ(thumbnails.pixelSize(path), QSize(1600, 900));
    EXPECT_EQ(thumbnails.decodeCount(), 0);
}

TEST_F(ScreenshotThumbnailsTest, TwoTilesOfOneFileShareOneEntry)
{
    const QString path = writeJpeg(files, solid(1000, 500, Qt::red));
    ASSERT_TRUE(thumbnails.thumbnail(path));
    ASSERT_TRUE(thumbnails.thumbnail(path));
    EXPECT_EQ(thumbnails.decodeCount(), 1);
    EXPECT_EQ(thumbnails.cachedCount(), 1);
    // The cost is the thumbnail's pixel count, 320000, not that of the 1000 x 500 source.
    EXPECT_EQ(thumbnails.cachedCost(), 800 * 400);
}

TEST_F(ScreenshotThumbnailsTest, ARewrittenFileShowsItsNewContent)
{
    const QString path = writeJpeg(files, solid(200, 100, Qt::red));
    const auto before = thumbnails.thumbnail(path);
    ASSERT_TRUE(before);
    EXPECT_GT(qRed(before->pixel(10, 10)), 200);

    // An editor replaces the file in place (by rename), with other pixels.
    const QString replacement = path + ".new";
    // The format is given because ".new" does not tell it. The height also changes, from 100 to
    // 120, so a stale entry shows in the size as well as the colour.
    ASSERT_TRUE(solid(200, 120, Qt::blue).save(replacement, "jpeg"));
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement, path));

    // Nothing tells the cache about the swap; this call has to notice it from the file.
    const auto after = thumbnails.thumbnail(path);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->size(), QSize(200, 120));
    EXPECT_GT(qBlue(after->pixel(10, 10)), 200);
    EXPECT_EQ(thumbnails.decodeCount(), 2);
}

TEST_F(ScreenshotThumbnailsTest, FailuresGiveNothingAndAreTriedAgain)
{
    const QString missing = files.imageFilePath(QUuid::createUuid());
    EXPECT_FALSE(thumbnails.thumbnail(missing));
    EXPECT_FALSE(thumbnails.pixelSize(missing));

    // Not an image, then repaired: the second call decodes it.
    const QString path = files.imageFilePath(QUuid::createUuid());
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_FALSE(thumbnails.thumbnail(path));
    EXPECT_FALSE(thumbnails.pixelSize(path));
    // A stored failure would hide the repair below.
    EXPECT_EQ(thumbnails.cachedCount(), 0);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(solid(50, 50, Qt::red).save(path, "jpeg"));
    EXPECT_TRUE(thumbnails.thumbnail(path));
}

TEST_F(ScreenshotThumbnailsTest, PathsOutsideTheDataFolderAreNotRead)
{
    // A valid picture next to the data folder, so a refusal comes from where it lies and not from
    // its content.
    const QString outside = dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".jpg");
    ASSERT_TRUE(solid(50, 50, Qt::red).save(outside, "jpeg"));
    EXPECT_FALSE(thumbnails.thumbnail(outside));
    EXPECT_FALSE(thumbnails.pixelSize(outside));

    // A symbolic link inside the data folder is refused too.
    const QString link = files.imageFilePath(QUuid::createUuid());
    // The link's own path lies inside the folder, so comparing path text would accept it; where it
    // leads has to count.
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_FALSE(thumbnails.thumbnail(link));
    EXPECT_FALSE(thumbnails.pixelSize(link));
}

TEST_F(ScreenshotThumbnailsTest, TheCacheStaysWithinItsPixelBudget)
{
    // Room for exactly three: a 1600 x 800 picture becomes 800 x 400, and the six files cannot
    // share entries.
    ScreenshotThumbnails small(files, 3 * 800 * 400);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(small.thumbnail(writeJpeg(files, solid(1600, 800, Qt::red))));
    EXPECT_LE(small.cachedCost(), 3 * 800 * 400);
    EXPECT_EQ(small.cachedCount(), 3);
}

TEST_F(ScreenshotThumbnailsTest, ConcurrentCallersGetTheSameThumbnail)
{
    const QString path = writeJpeg(files, solid(2000, 1000, Qt::red));
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (const auto t = thumbnails.thumbnail(path); t && t->size() == QSize(800, 400))
                ++ok;
        });
    // Joining before the checks makes the count final and keeps the threads from using captured
    // locals after they are gone.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 8);
    EXPECT_EQ(thumbnails.cachedCount(), 1);
}

TEST(PromptCardContentTest, LoadsTextAndPictureWithTheirRevisions)
{
    QTemporaryDir dir;
    FileStorageManager files(dir.filePath("Data"));
    const QUuid id = QUuid::createUuid();
    const auto textPath = files.saveText(QStringLiteral("Hello **world**"), id);
    const auto imagePath = files.saveImage(solid(64, 32, Qt::red), id);
    ASSERT_TRUE(textPath && imagePath);

    const PromptCardContent content = PromptCardContent::load(files, textPath, imagePath);
    EXPECT_EQ(content.text, QStringLiteral("Hello **world**"));
    ASSERT_TRUE(content.image);
    EXPECT_EQ(content.image->size(), QSize(64, 32));
    // Checked first, since two null revisions could be equal and prove nothing.
    EXPECT_FALSE(content.textRevision.isNull());
    EXPECT_EQ(content.textRevision, FileRevision::of(*textPath));
    EXPECT_EQ(content.imageRevision, FileRevision::of(*imagePath));
}

TEST(PromptCardContentTest, MissingAndUndecodableFilesGiveNothing)
{
    QTemporaryDir dir;
    FileStorageManager files(dir.filePath("Data"));
    const QUuid id = QUuid::createUuid();
    const PromptCardContent none = PromptCardContent::load(files, std::nullopt, std::nullopt);
    EXPECT_FALSE(none.text);
    EXPECT_FALSE(none.image);

    const PromptCardContent missing = PromptCardContent::load(files, files.textFilePath(id), files.imageFilePath(id));
    EXPECT_FALSE(missing.text);
    EXPECT_FALSE(missing.image);
    EXPECT_TRUE(missing.textRevision.isNull());

    QFile bad(files.textFilePath(id));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 0xFF and 0xFE never occur in UTF-8, so the file cannot be decoded; it must give no text
    // rather than replacement characters.
    bad.write("\xff\xfe\xfd");
    bad.close();
    EXPECT_FALSE(PromptCardContent::load(files, files.textFilePath(id), std::nullopt).text);
}

} // namespace
