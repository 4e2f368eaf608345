/*
 * Writes an annotated picture over a stored prompt image and checks the file, the store's cache
 * and the reported outcome after a success, a refused path and a failed write. The fixture saves
 * one blue image in a temporary store and the tests replace it with a red one, so a single pixel
 * tells old from new. Encoding and export are tested without a store.
 */
#include "FileSizeLimit.h"
#include "core/store/FileStorageManager.h"
#include "core/viewer/AnnotatedImageWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QImage filled(QColor color, int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A file that cannot be opened reads as empty, so comparing two results proves something only when
// one is known to hold bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct WriterFixture : ::testing::Test {
    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it.
    FileStorageManager store{dir.path() + "/Data"};
    QUuid id = QUuid::createUuid();
    QString path;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = *store.saveImage(filled(Qt::blue), id);
    }
};

} // namespace

TEST_F(WriterFixture, ReplacesTheImageAndDropsTheCachedOne)
{
    // Without this load the later one would read the file in any case and show nothing about the
    // cache.
    ASSERT_TRUE(store.loadImage(path)); // now cached
    const QImage annotated = filled(Qt::red);
    EXPECT_EQ(AnnotatedImageWriter::replacePromptImage(store, path, annotated),
              AnnotatedImageWriter::Outcome::written);
    const std::optional<QImage> reloaded = store.loadImage(path);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->size(), annotated.size());
    const QRgb c = reloaded->pixel(10, 10);
    // JPEG is lossy, so the colour is checked against limits and not for equality.
    EXPECT_GT(qRed(c), 230);
    EXPECT_LT(qBlue(c), 30);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST_F(WriterFixture, RefusesPathsOutsideTheDataFolderOrNotAPromptImage)
{
    // The copy keeps the stored image's file name, so only its folder can be the reason for the
    // refusal.
    const QString outside = dir.path() + "/" + QFileInfo(path).fileName();
    QFile::copy(path, outside);
    const QByteArray before = readAll(outside);
    EXPECT_EQ(AnnotatedImageWriter::replacePromptImage(store, outside, filled(Qt::red)),
              AnnotatedImageWriter::Outcome::pathRefused);
    EXPECT_EQ(readAll(outside), before);
    const QString text = *store.saveText("hello", id);
    EXPECT_EQ(AnnotatedImageWriter::replacePromptImage(store, text, filled(Qt::red)),
              AnnotatedImageWriter::Outcome::pathRefused);
    EXPECT_EQ(readAll(text), QByteArray("hello"));
    // As a string this path begins with the data folder, but ".." leads out of it; a plain prefix
    // comparison would accept it.
    EXPECT_EQ(AnnotatedImageWriter::replacePromptImage(store, store.baseDirectory() + "/../x.jpg", filled(Qt::red)),
              AnnotatedImageWriter::Outcome::pathRefused);
}

TEST_F(WriterFixture, AFailedWriteKeepsTheOldFileByteIdentical)
{
    const QByteArray before = readAll(path);
    ASSERT_GT(before.size(), 100);
    ASSERT_TRUE(store.loadImage(path));
    // Declared outside the block so that the size limit has ended before the files are read and
    // checked.
    AnnotatedImageWriter::Outcome outcome;
    {
        // A disk that fills up after 100 bytes of the new file.
        test::FileSizeLimit full(100);
        ASSERT_TRUE(full.isActive());
        outcome = AnnotatedImageWriter::replacePromptImage(store, path, filled(Qt::red));
    }
    EXPECT_EQ(outcome, AnnotatedImageWriter::Outcome::writeFailed);
    EXPECT_EQ(readAll(path), before);
    // The cached picture is still the old one.
    const std::optional<QImage> cached = store.loadImage(path);
    ASSERT_TRUE(cached);
    EXPECT_LT(qRed(cached->pixel(5, 5)), 40);
    EXPECT_EQ(QDir(store.baseDirectory()).entryList(QDir::Files).size(), 1); // no temporary left
}

TEST(AnnotatedImageWriterEncoding, TransparencyBecomesWhiteInJpegAndStaysInPng)
{
    QImage clear(8, 8, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const std::optional<QByteArray> jpeg = AnnotatedImageWriter::jpegData(clear);
    ASSERT_TRUE(jpeg);
    // JPEG has no alpha, and a transparent premultiplied pixel is zero in every channel. Dropping
    // the alpha alone would give black, so a grey above 245 shows that white was put beneath.
    const QImage decoded = QImage::fromData(*jpeg, "JPG");
    EXPECT_GT(qGray(decoded.pixel(4, 4)), 245);
    const std::optional<QByteArray> png = AnnotatedImageWriter::pngData(clear);
    ASSERT_TRUE(png);
    EXPECT_EQ(qAlpha(QImage::fromData(*png, "PNG").pixel(4, 4)), 0);
    EXPECT_FALSE(AnnotatedImageWriter::jpegData(QImage()));
}

TEST(AnnotatedImageWriterExport, WritesTheChosenFileAndReportsFailure)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/Kestrum_edited.png";
    EXPECT_TRUE(AnnotatedImageWriter::writeExport(target, "png-bytes"));
    EXPECT_EQ(readAll(target), QByteArray("png-bytes"));
    EXPECT_FALSE(AnnotatedImageWriter::writeExport(dir.path() + "/missing/folder/x.png", "x"));
}
