/*
 * Checks how prompt texts, version texts and images are kept as files in one private folder, and
 * which paths the manager agrees to read. Each fixture test has its own temporary folder and
 * manager, and expected names are built from an upper-case UUID. Many tests write, link or remove
 * files behind the manager's back and then ask it to load them, which tells cached answers from
 * those read from disk. Outcomes are judged by return values as well as by bytes, permission bits,
 * inodes and folder listings. The last two tests use no fixture and cover the shared instance and
 * the rules for file names.
 */
#include "core/store/FileStorageManager.h"
#include "core/store/OpenFolder.h"
#include "core/store/PromptFileNames.h"
#include "core/store/PromptImageEncoder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrum;
using kestrum::test::readAll;
using kestrum::test::writeAll;

namespace {

// Tells whether a name still leads to the same file: renaming a new file into place changes the
// number, rewriting in place keeps it. When stat fails the zeroed struct gives 0.
ino_t inode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

QImage filled(int w, int h, QColor color = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The first value of the JPEG luminance quantisation table; libjpeg scales
// the standard table's 16 by quality: 80 gives 6, 75 gives 8, 90 gives 3.
int firstQuantValue(const QByteArray& jpeg)
{
    // The marker FF DB is followed by two length bytes and one byte for precision and table
    // number, so the first value is at offset 5. Data without a table, or cut off before that
    // value, gives -1.
    const qsizetype at = jpeg.indexOf("\xFF\xDB");
    if (at < 0 || at + 5 >= jpeg.size())
        return -1;
    return quint8(jpeg[at + 5]);
}

class FileStorageManagerTest : public ::testing::Test {
protected:
    // Must stay ahead of files, whose initialiser takes its path from here; in the reverse order
    // of destruction the manager also goes before the folder is removed.
    QTemporaryDir tmp;
    QString base() const { return tmp.filePath("Kestrum/Data"); }
    FileStorageManager files{tmp.filePath("Kestrum/Data")};
    const QUuid id = QUuid::createUuid();
    // The case matters: the same name in lower case is refused as a prompt file name.
    QString stem() const { return id.toString(QUuid::WithoutBraces).toUpper(); }
};

} // namespace

TEST_F(FileStorageManagerTest, TheDataFolderIsPrivate)
{
    // Nothing has been saved yet, so constructing the manager must itself have made both folder
    // levels with these rights.
    EXPECT_EQ(test::permissionBits(base()), 0700u);
    EXPECT_EQ(test::permissionBits(tmp.filePath("Kestrum")), 0700u);
}

TEST_F(FileStorageManagerTest, SaveTextWritesLfUtf8InAPrivateFileNamedAfterTheId)
{
    // CRLF and a lone CR each become one LF, while LF followed by CRLF stays two line ends, so the
    // blank line before "four" survives.
    const std::optional<QString> path = files.saveText("one\r\ntwo\rthree\n\r\nfour ✓", id);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, base() + "/" + stem() + ".txt");
    EXPECT_TRUE(path->endsWith(stem() + ".txt"));
    EXPECT_EQ(readAll(*path), QString("one\ntwo\nthree\n\nfour ✓").toUtf8());
    EXPECT_EQ(test::permissionBits(*path), 0600u);
    EXPECT_EQ(files.loadText(*path), QString("one\ntwo\nthree\n\nfour ✓"));
}

TEST_F(FileStorageManagerTest, SavingAgainReplacesTheWholeFileAtomically)
{
    const std::optional<QString> first = files.saveText(QString(10000, 'a'), id);
    ASSERT_TRUE(first);
    QFile reader(*first);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly)); // a reader that opened the old file

    // Much shorter than the first text: writing over the old file without truncating it would
    // leave a tail of a's behind "short".
    const std::optional<QString> second = files.saveText("short", id);
    ASSERT_EQ(second, first);
    EXPECT_EQ(readAll(*second), "short");
    EXPECT_EQ(files.loadText(*second), QString("short"));
    // A new file was renamed into place: the old reader still sees all of the old text.
    EXPECT_EQ(reader.readAll(), QByteArray(10000, 'a'));
    EXPECT_EQ(test::permissionBits(*second), 0600u);
    // No temporary files are left behind.
    EXPECT_EQ(QDir(base()).entryList(QDir::Files | QDir::Hidden), QStringList({stem() + ".txt"}));
}

TEST_F(FileStorageManagerTest, VersionTextsAreNamedWithTheirNumber)
{
    // Version texts get the same conversion of line ends as the prompt's own text.
    const std::optional<QString> path = files.saveVersionText("old\r\ntext", id, 12);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, base() + "/" + stem() + "_v12.txt");
    EXPECT_EQ(readAll(*path), "old\ntext");
    EXPECT_EQ(test::permissionBits(*path), 0600u);
    EXPECT_EQ(files.loadText(*path), QString("old\ntext"));
}

TEST_F(FileStorageManagerTest, LoadTextServesTheCacheUntilThisManagerChangesTheFile)
{
    const QString path = *files.saveText("cached", id);
    // The manager does not see this write. Getting "cached" back shows that saveText left its text
    // in the cache and that loadText does not compare it with the file.
    writeAll(path, "changed behind the cache");
    EXPECT_EQ(files.loadText(path), QString("cached"));

    // Deleting through the manager drops the entry (stale text is never served).
    files.deleteFiles(id);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(files.loadText(path));
    EXPECT_FALSE(files.cachedText(path));
}

TEST_F(FileStorageManagerTest, TextsThatAreNotUtf8ReadAsAbsentAndAreNotCached)
{
    const QString path = files.textFilePath(id);
    // E9 is an accented e in Latin-1, but in UTF-8 it opens a sequence of three bytes, which the
    // following space breaks off.
    writeAll(path, QByteArray("caf\xE9 au lait"));
    EXPECT_FALSE(files.loadText(path));
    EXPECT_FALSE(files.cachedText(path));
    // Also written behind the manager, so a remembered failure would still answer "absent" here.
    writeAll(path, QString("café au lait").toUtf8());
    EXPECT_EQ(files.loadText(path), QString("café au lait"));
    EXPECT_FALSE(files.loadText(files.textFilePath(QUuid::createUuid()))); // missing file
}

TEST_F(FileStorageManagerTest, ReadTextServesTheCacheButNeverFillsIt)
{
    // Path by path, and through the folder opened once (one buffer reused
    // from text to text, so a long text followed by shorter ones).
    const std::unique_ptr<OpenFolder> folder = files.openFolder();
    ASSERT_TRUE(folder->isOpen());
    QByteArray buffer;
    const std::function<std::optional<QString>(const QString&)> readers[] = {
        [&](const QString& path) { return files.readText(path); },
        [&](const QString& path) { return files.readText(path, *folder, buffer); },
    };
    for (const auto& readText : readers) {
        // A new id for each reader, so that nothing cached or written for the first can answer for
        // the second.
        const QUuid prompt = QUuid::createUuid();
        const QString path = files.textFilePath(prompt);
        writeAll(path, QString("from disk\r\nand more").toUtf8());
        // The CRLF comes back as it is on disk: reading does not convert line ends the way
        // saveText does.
        EXPECT_EQ(readText(path), QString("from disk\r\nand more"));
        EXPECT_FALSE(files.cachedText(path)) << "a pass over the library leaves the cache as it was";
        files.insertCachedText(path, "cached");
        EXPECT_EQ(readText(path), QString("cached"));
        // Larger than any read buffer, and empty; not UTF-8; a folder; a
        // link; outside.
        const QString big = QString(300000, QChar(u'ж'));
        // Each character takes two bytes in UTF-8, so the file has 600000 bytes, and a character
        // split between two partial reads would show up as damage.
        writeAll(files.versionFilePath(prompt, 1), big.toUtf8());
        EXPECT_EQ(readText(files.versionFilePath(prompt, 1)), big);
        writeAll(files.versionFilePath(prompt, 2), QByteArray());
        // An empty file is a text of length zero. An absent result would not compare equal to
        // QString().
        EXPECT_EQ(readText(files.versionFilePath(prompt, 2)), QString());
        writeAll(files.versionFilePath(prompt, 3), QByteArray("caf\xE9 au lait"));
        EXPECT_FALSE(readText(files.versionFilePath(prompt, 3)));
        ASSERT_TRUE(QDir().mkpath(files.versionFilePath(prompt, 4)));
        EXPECT_FALSE(readText(files.versionFilePath(prompt, 4)));
        // The target is a valid text inside the folder, so the refusal below is about the link
        // itself and not about where it leads.
        ASSERT_TRUE(QFile::link(files.versionFilePath(prompt, 1), files.versionFilePath(prompt, 5)));
        EXPECT_FALSE(readText(files.versionFilePath(prompt, 5)));
        EXPECT_FALSE(readText("/etc/" + stem() + ".txt"));
        EXPECT_FALSE(readText(files.versionFilePath(prompt, 6))); // missing
        // Read again after the empty, broken and refused files, to show that nothing they left in
        // the shared buffer changes a later result.
        EXPECT_EQ(readText(files.versionFilePath(prompt, 1)), big);
    }
}

TEST_F(FileStorageManagerTest, TheTextCacheIsSharedWithReadersThatIndexTexts)
{
    const QString path = files.textFilePath(id);
    EXPECT_FALSE(files.cachedText(path));
    // No file exists at this path, so loadText below can only be answering from the cache.
    files.insertCachedText(path, "indexed");
    EXPECT_EQ(files.cachedText(path), QString("indexed"));
    EXPECT_EQ(files.loadText(path), QString("indexed"));
    files.removeCachedText(path);
    EXPECT_FALSE(files.cachedText(path));
    // Paths outside the folder never enter the cache.
    files.insertCachedText("/etc/" + stem() + ".txt", "x");
    EXPECT_FALSE(files.cachedText("/etc/" + stem() + ".txt"));
}

TEST_F(FileStorageManagerTest, StoredPathsOutsideTheDataFolderAreNeverUsed)
{
    QTemporaryDir outside;
    const QString secretName = stem() + ".txt";
    const QString secret = outside.filePath(secretName);
    writeAll(secret, "secret");
    writeAll(outside.filePath(stem() + ".jpg"), readAll(secret));
    QDir().mkpath(base());

    // A symbolic link inside the folder that points outside it.
    const QUuid linkedId = QUuid::createUuid();
    const QString link = files.textFilePath(linkedId);
    ASSERT_TRUE(QFile::link(secret, link));
    // A linked folder inside the data folder.
    ASSERT_TRUE(QFile::link(outside.path(), base() + "/linked"));

    // The entry through "linked" begins with the data folder's own path and leaves it only by way
    // of the link, so comparing path prefixes as text would not be enough to refuse it. Others
    // have the right folder but a name in the wrong case or with an extra suffix.
    const QString cases[] = {
        secret,
        outside.filePath(stem() + ".jpg"),
        base() + "/../../" + QFileInfo(outside.path()).fileName() + "/" + secretName,
        base() + "/linked/" + secretName,
        link,
        secretName,              // relative
        "Kestrum/Data/" + secretName,
        base() + "/notes.txt",   // not a prompt file name
        base() + "/" + stem().toLower() + ".txt",
        base() + "/" + stem() + ".txt.bak",
        "/etc/passwd",
    };
    ASSERT_TRUE(files.hasFolder());
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(files.loadText(path));
        EXPECT_FALSE(files.loadImage(path));
        // Asks only that the two checks agree on each path, not that both refuse it; the refusal
        // is tested by the two loads above.
        EXPECT_EQ(files.confinedPathInFolder(path), files.confinedPath(path));
    }
    EXPECT_EQ(readAll(secret), "secret");

    // The same name reached through a harmless spelling is accepted.
    ASSERT_TRUE(files.saveText("mine", id));
    EXPECT_EQ(files.loadText(base() + "/./" + stem() + ".txt"), QString("mine"));
    // The answer is the cleaned path without the "/./", not the spelling that was passed in.
    EXPECT_EQ(files.confinedPath(base() + "/./" + stem() + ".txt"), base() + "/" + stem() + ".txt");
    EXPECT_EQ(files.confinedPathInFolder(base() + "/./" + stem() + ".txt"), base() + "/" + stem() + ".txt");
}

TEST_F(FileStorageManagerTest, ALinkOrFifoInThePlaceOfAPromptFileIsNeitherFollowedNorWaitedOn)
{
    QTemporaryDir outside;
    const QString outsideFile = outside.filePath("notes.txt");
    writeAll(outsideFile, "outside, left alone");
    // Sets 0644, so that a change of rights to 0600 made through the link would show in the check
    // at the end.
    ASSERT_TRUE(QFile::setPermissions(outsideFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                        | QFile::ReadOther));
    const QString outsideFifo = outside.filePath("pipe");
    // A blocking open of a FIFO for reading waits until some writer opens it, so a careless read
    // here would hang the test instead of failing it.
    ASSERT_TRUE(test::makeFifo(outsideFifo));

    struct Case {
        const char* name;
        std::function<void(const QString&)> make; // puts the thing at the prompt file's name
    };
    const Case cases[] = {
        {"link to a file outside", [&](const QString& at) { ASSERT_TRUE(QFile::link(outsideFile, at)); }},
        {"link to a FIFO outside", [&](const QString& at) { ASSERT_TRUE(QFile::link(outsideFifo, at)); }},
        {"FIFO", [&](const QString& at) { ASSERT_TRUE(test::makeFifo(at)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, so no file or cached text of the case before can take part.
        const QUuid prompt = QUuid::createUuid();
        const QString text = files.textFilePath(prompt);
        const QString image = files.imageFilePath(prompt);
        const QString version = files.versionFilePath(prompt, 2);
        for (const QString& at : {text, image, version})
            c.make(at);

        // Every way of reading answers "absent" without waiting for a writer.
        const std::unique_ptr<OpenFolder> folder = files.openFolder();
        QByteArray buffer;
        // Kept outside the block so that the watchdogs are asked first whether a read had to be
        // let go; only then are the results themselves checked.
        std::optional<QString> loaded, read, readInFolder, readVersion;
        std::optional<QImage> loadedImage;
        {
            // A read that waits is let go after a while, and reported.
            test::FifoWatchdog textWatch(text), imageWatch(image), versionWatch(version);
            loaded = files.loadText(text);
            read = files.readText(text);
            readInFolder = files.readText(text, *folder, buffer);
            readVersion = files.readText(version, *folder, buffer);
            loadedImage = files.loadImage(image);
            EXPECT_FALSE(textWatch.released() || imageWatch.released() || versionWatch.released())
                << "a read waited on a FIFO";
        }
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(read);
        EXPECT_FALSE(readInFolder);
        EXPECT_FALSE(readVersion);
        EXPECT_FALSE(loadedImage);
        // In the first case the link leads to a regular file, so this holds only if the name
        // itself is examined and the link is not followed.
        EXPECT_FALSE(folder->holdsRegularFile(QFileInfo(image).fileName()));

        // A write replaces the name itself with a private regular file.
        ASSERT_EQ(files.saveText("mine", prompt), text);
        ASSERT_EQ(files.saveVersionText("old", prompt, 2), version);
        ASSERT_EQ(files.saveImage(filled(40, 30), prompt), image);
        for (const QString& at : {text, image, version}) {
            SCOPED_TRACE(at.toStdString());
            // isFile() follows links and would accept a link to a regular file, so both checks are
            // needed to show that the link is gone.
            EXPECT_FALSE(QFileInfo(at).isSymLink());
            EXPECT_TRUE(QFileInfo(at).isFile());
            EXPECT_EQ(test::permissionBits(at), 0600u);
        }
        EXPECT_EQ(readAll(text), "mine");
        EXPECT_EQ(readAll(version), "old");
        EXPECT_EQ(files.readText(text), QString("mine"));
        const std::optional<QImage> stored = files.loadImage(image);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), QSize(40, 30));
    }
    // The saves above went to the same names as the links. Unchanged content and rights show that
    // they replaced the links and did not write through them.
    EXPECT_EQ(readAll(outsideFile), "outside, left alone");
    EXPECT_EQ(test::permissionBits(outsideFile), 0644u);
    struct stat st {};
    // lstat looks at the name itself, so the FIFO must still be there and not merely a link to
    // one.
    ASSERT_EQ(::lstat(QFile::encodeName(outsideFifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Nothing but the prompt files is left in the folder.
    for (const QString& name : QDir(base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        EXPECT_TRUE(PromptFileNames::isPromptFileName(name)) << name.toStdString();
}

TEST_F(FileStorageManagerTest, PathsOfAMissingDataFolderAreNotConfined)
{
    // The id was never saved: a path can be confined before its file exists. The same path is
    // refused once the folder is gone, so the folder alone makes the difference.
    ASSERT_EQ(files.confinedPath(files.textFilePath(id)), base() + "/" + stem() + ".txt");
    ASSERT_TRUE(QDir(base()).removeRecursively());
    EXPECT_FALSE(files.hasFolder());
    EXPECT_FALSE(files.confinedPath(files.textFilePath(id)));
    EXPECT_FALSE(files.confinedPath(base() + "/./" + stem() + ".txt"));
}

TEST_F(FileStorageManagerTest, ImagesAreShrunkToAtMost800AndStoredAsQuality80Jpeg)
{
    struct Case {
        QSize pixels;
        qreal ratio;
        QSize stored;
    };
    // The longer side comes down to 800 and the other follows in proportion: 1600 by 900 gives 900
    // * 800 / 1600 = 450. Sizes within the limit stay as they are. For 801 by 10 the height of
    // 9.99 is stored as 10, and for 5000 by 2 the height would be 0.32, so it is kept at 1.
    const Case cases[] = {
        {{1600, 900}, 1.0, {800, 450}},
        {{900, 1600}, 1.0, {450, 800}},
        {{1000, 1000}, 1.0, {800, 800}},
        {{800, 600}, 1.0, {800, 600}},
        {{801, 10}, 1.0, {800, 10}},
        {{5000, 2}, 1.0, {800, 1}},
        // Sizes count in device-independent pixels.
        {{1600, 900}, 2.0, {1600, 900}},
        {{3200, 1800}, 2.0, {800, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1x%2@%3").arg(c.pixels.width()).arg(c.pixels.height()).arg(c.ratio).toStdString());
        QImage image = filled(c.pixels.width(), c.pixels.height());
        // At ratio 2, 1600 by 900 pixels count as 800 by 450 and are left alone, while 3200 by
        // 1800 count as 1600 by 900 and are shrunk. The result of 800 by 450 is in real pixels.
        image.setDevicePixelRatio(c.ratio);
        const QUuid imageId = QUuid::createUuid();
        const std::optional<QString> path = files.saveImage(image, imageId);
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, files.imageFilePath(imageId));
        EXPECT_TRUE(path->endsWith(".jpg"));
        EXPECT_EQ(test::permissionBits(*path), 0600u);
        QImageReader reader(*path);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), c.stored);
        // Quality 80 scales the table by 200 - 2 * 80 = 40 percent, and (16 * 40 + 50) / 100 is 6
        // in integer arithmetic. A different value means that the image was encoded at another
        // quality.
        EXPECT_EQ(firstQuantValue(readAll(*path)), 6);
    }
}

TEST_F(FileStorageManagerTest, AnImageWithoutPixelsIsNoImage)
{
    EXPECT_FALSE(files.saveImage(QImage(), id));
    // Qt makes a null image when either side is zero, however long the other one is.
    EXPECT_FALSE(files.saveImage(QImage(0, 900, QImage::Format_RGB32), id));
    // The encoder is asked directly as well. 1200 is over the limit of 800, so emptiness has to be
    // noticed before any scaling is worked out.
    EXPECT_FALSE(PromptImageEncoder::optimizeImage(QImage(1200, 0, QImage::Format_ARGB32)));
    EXPECT_FALSE(QFile::exists(files.imageFilePath(id)));
}

TEST_F(FileStorageManagerTest, TransparentPartsOfAnImageBecomeWhite)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, and JPEG has no alpha, so merely dropping the
    // channel would store a black image.
    image.fill(Qt::transparent);
    const std::optional<QString> path = files.saveImage(image, id);
    ASSERT_TRUE(path);
    const QImage stored(*path);
    // Leaves some room below 255 for the losses of JPEG.
    EXPECT_GT(qGray(stored.pixel(10, 10)), 245);
}

TEST_F(FileStorageManagerTest, LoadImageCachesAndARewriteEvictsTheOldImage)
{
    // Both images in this test are under 800 on each side and are stored unscaled, so the size
    // tells which of them was loaded.
    const QString path = *files.saveImage(filled(300, 200, Qt::red), id);
    const std::optional<QImage> first = files.loadImage(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(300, 200));
    const std::optional<QImage> second = files.loadImage(path);
    ASSERT_TRUE(second);
    // Copies of one QImage share this key, while a second decode gets a new one even if its pixels
    // are equal; comparing pixels could not tell the two apart.
    EXPECT_EQ(second->cacheKey(), first->cacheKey()); // the same image, not a new decode

    // Writing the image again is never hidden by the cache; the write is atomic.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = readAll(path);
    // The open reader keeps the old file alive, so its inode number cannot be given to the new
    // file and the comparison below is reliable.
    const ino_t before = inode(path);
    ASSERT_EQ(files.saveImage(filled(120, 90, Qt::blue), id), path);
    EXPECT_NE(inode(path), before);
    EXPECT_EQ(reader.readAll(), oldBytes);
    const std::optional<QImage> third = files.loadImage(path);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->size(), QSize(120, 90));
    EXPECT_GT(qBlue(third->pixel(60, 45)), 200);

    files.deleteFiles(id);
    // The image was in the cache a moment ago, so deleting has to drop that entry too and not just
    // the file.
    EXPECT_FALSE(files.loadImage(path));
}

TEST_F(FileStorageManagerTest, AnUndecodableImageLoadsAsAbsent)
{
    const QString path = files.imageFilePath(id);
    writeAll(path, "not a jpeg");
    EXPECT_FALSE(files.loadImage(path));
    // Valid bytes are borrowed from another id and written behind the manager. Saving under this
    // id could itself clear a remembered failure and hide what is tested here.
    writeAll(path, readAll(*files.saveImage(filled(10, 10), QUuid::createUuid())));
    EXPECT_TRUE(files.loadImage(path)); // the failure was not cached
}

TEST_F(FileStorageManagerTest, DeleteFilesRemovesThePromptsFilesAndVersionTextsOnly)
{
    const QUuid other = QUuid::createUuid();
    const QString otherStem = other.toString(QUuid::WithoutBraces).toUpper();
    const QUuid second = QUuid::createUuid();
    ASSERT_TRUE(files.saveText("other", other));
    ASSERT_TRUE(files.saveVersionText("other v1", other, 1));
    // Near misses that must survive: another extension here, and the right one in the wrong case
    // below. Matching is exact and case-sensitive.
    writeAll(base() + "/" + stem() + "_v1.md", "keep");
    writeAll(base() + "/" + stem() + "_v3.TXT", "keep");
    // A linked folder is not followed: its matching file stays.
    QTemporaryDir outside;
    writeAll(outside.filePath(stem() + "_v5.txt"), "outside");
    ASSERT_TRUE(QFile::link(outside.path(), base() + "/link"));
    writeAll(outside.filePath("target.txt"), "target");

    // One prompt at a time, or several in one pass through the folder.
    const struct {
        const char* what;
        std::function<void()> remove;
    } ways[] = {
        {"one", [&] { files.deleteFiles(id); }},
        {"several", [&] { files.deleteFiles(QList<QUuid>{id, second}); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // The round before removed these files, so the full set is made again for each way.
        ASSERT_TRUE(files.saveText("t", id));
        ASSERT_TRUE(files.saveImage(filled(10, 10), id));
        ASSERT_TRUE(files.saveVersionText("v1", id, 1));
        ASSERT_TRUE(files.saveVersionText("v12", id, 12));
        ASSERT_TRUE(files.saveText("second", second));
        ASSERT_TRUE(files.saveVersionText("second v2", second, 2));
        // Neither nested file is in the expected list, so the removal has to go down into real
        // subfolders, hidden ones included.
        writeAll(base() + "/sub/" + stem() + "_v2.txt", "nested");
        writeAll(base() + "/.hidden/" + stem() + "_v4.txt", "nested hidden");
        // A linked file of the right name is removed as a link; its target stays.
        ASSERT_TRUE(QFile::link(outside.filePath("target.txt"), base() + "/" + stem() + "_v6.txt"));

        way.remove();

        QStringList left;
        // Without the FollowSymlinks flag the iterator does not enter the linked folder, so files
        // outside never appear in the list.
        QDirIterator it(base(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            left.append(QDir(base()).relativeFilePath(it.next()));
        // The order of directory entries is not fixed, so this list and the expected one are both
        // sorted before they are compared.
        left.sort();
        QStringList expected = {otherStem + ".txt", otherStem + "_v1.txt", stem() + "_v1.md", stem() + "_v3.TXT"};
        // Deleting only the first id has to leave both files of the second. They are removed here,
        // after the listing was taken, so that the last check of the round holds for both ways.
        if (QLatin1String(way.what) == QLatin1String("one")) {
            const QString secondStem = second.toString(QUuid::WithoutBraces).toUpper();
            expected << secondStem + ".txt" << secondStem + "_v2.txt";
            files.deleteFiles(second);
        }
        expected.sort();
        EXPECT_EQ(left, expected);
        EXPECT_EQ(readAll(outside.filePath(stem() + "_v5.txt")), "outside");
        EXPECT_EQ(readAll(outside.filePath("target.txt")), "target");
        EXPECT_TRUE(QFileInfo(base() + "/link").isSymLink());
        EXPECT_EQ(files.loadText(files.textFilePath(other)), QString("other"));
        // Loading also asks the cache: a text that outlived its file there would still be
        // returned.
        EXPECT_FALSE(files.loadText(files.versionFilePath(id, 12)));
        EXPECT_FALSE(files.loadText(files.textFilePath(second)));
    }
}

TEST_F(FileStorageManagerTest, DeleteFilesForAPromptWithoutFilesDoesNothing)
{
    // A file of some other prompt serves as witness that nothing is removed by mistake.
    ASSERT_TRUE(files.saveText("other", QUuid::createUuid()));
    const QStringList before = QDir(base()).entryList(QDir::Files);
    files.deleteFiles(id);
    // A null id has to match no file rather than every file.
    files.deleteFiles(QUuid());
    EXPECT_EQ(QDir(base()).entryList(QDir::Files), before);
}

TEST(FileStorageManagerShared, LivesInTheDataFolderOfTheUser)
{
    // Relies on XDG_DATA_HOME being set for the test run. Without it the expected path would be
    // "/Kestrum/Data" at the root of the file system.
    const QString expected =
        QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Kestrum/Data");
    EXPECT_EQ(FileStorageManager::shared().baseDirectory(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST(PromptFileNames, RecogniseOnlyTheThreeForms)
{
    // A QUuid does not remember letter case, so the upper case in the names below comes from
    // PromptFileNames and not from this text.
    const QUuid id = QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"));
    EXPECT_EQ(PromptFileNames::text(id), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8.txt");
    EXPECT_EQ(PromptFileNames::image(id), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8.jpg");
    EXPECT_EQ(PromptFileNames::version(id, 3), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8_v3.txt");

    struct Case {
        QString name;
        bool ok;
    };
    // Apart from the empty one, the refused names are close to good ones: lower case, another
    // extension, a version without digits, a folder in front, braces. The trailing newline
    // deserves its own case because in a regular expression "$" also matches just before a final
    // newline.
    const Case cases[] = {
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8.txt", true},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8.jpg", true},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8_v12.txt", true},
        {"6ba7b810-9dad-11d1-80b4-00c04fd430c8.txt", false},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8.png", false},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8_v.txt", false},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8_vx.txt", false},
        {"../6BA7B810-9DAD-11D1-80B4-00C04FD430C8.txt", false},
        {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8.txt\n", false},
        {"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}.txt", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(PromptFileNames::isPromptFileName(c.name), c.ok);
    }
}
