/*
 * Exercises the libzip engine in both directions: packing files, folders, bytes and streams into
 * an archive, and opening archives under limits. Archives written by the engine are checked with
 * the system's unzip and by reading them back, while hostile ones are put together with
 * ArchiveBuilder because they need names and entry types that a backup would not hold. The failure
 * tests look at what is left on disk as well as at the returned error.
 */
#include "BackupFixture.h"

#include "platform/archive/LibzipEngine.h"

#include <QProcess>
#include <algorithm>
#include <cstring>

using namespace kestrum;
using namespace kestrum::test;

// Two dots are refused only when they make up a whole path component: "x/..y/z" passes, "a/../b"
// does not. Leading blanks do not hide a slash or a climb, a backslash counts as a separator, and
// empty names and names with control characters are refused.
TEST(ZipEngine, EntryNameCheck)
{
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"data.json", true},      {"Images/", true},      {"Images/a.jpg", true}, {"a..b", true},
        {"..x", true},            {"x/..y/z", true},      {"../x", false},        {"a/../b", false},
        {"a/..", false},          {"/x", false},          {"\\x", false},         {"  /x", false},
        {"\t../x", false},        {"a\\..\\..\\x", false}, {"", false},           {"a\nb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipEngine::isSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

class ZipEngineFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    LibzipEngine zip;
};

TEST_F(ZipEngineFiles, PacksFilesAndFoldersThatTheSystemUnzipReads)
{
    writeAll(dir.filePath("in/photo one.jpg"), QByteArray(5000, 'j'));
    // The blank and the brackets are there because a path handled as a pattern or split at blanks
    // would miss the file.
    const QString archive = dir.filePath("out dir/a [b].kestrumbackup");
    QDir().mkpath(dir.filePath("out dir"));
    // A stream that hands out fewer bytes than asked for, and more in all
    // than one read of libzip's takes.
    QByteArray streamed;
    // The numbers 0 to 19999, each followed by a blank, come to 108890 bytes. At no more than 777
    // bytes a call the stream has to be asked at least 141 times.
    for (int i = 0; i < 20000; ++i)
        streamed += QByteArray::number(i) + ' ';
    qsizetype handedOut = 0;
    const ZipEngine::Stream stream = [&](char* data, qint64 maxSize) {
        // Once everything has been handed out the last term is 0, and returning 0 tells the packer
        // that the stream has ended.
        const qint64 n = std::min<qint64>({maxSize, 777, streamed.size() - handedOut});
        std::memcpy(data, streamed.constData() + handedOut, size_t(n));
        handedOut += n;
        return n;
    };
    // An item takes its content from a file path, from bytes in memory or from a stream. A name
    // ending in a slash with none of these becomes a folder entry.
    const QList<ZipEngine::PackItem> items = {
        {"data.json", {}, "{\"x\":1}", true},
        {"Images/", {}, {}, true},
        {"Images/photo one.jpg", dir.filePath("in/photo one.jpg"), {}, false},
        {"streamed.txt", {}, {}, true, stream},
    };
    // pack() returns an error if there is one, so a false result means success.
    ASSERT_FALSE(zip.pack(items, archive));
    // The mask keeps the user, group and other bits and drops Qt's separate owner bits, which
    // would otherwise make the comparison fail. What remains must grant nothing to group or
    // others.
    EXPECT_EQ(QFile::permissions(archive) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);

    QProcess unzip;
    unzip.start("/usr/bin/unzip", {"-l", archive});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    // The blank before and the line break after pin the whole name. Without the line break, "
    // Images/" would also be found in the line of the photo.
    EXPECT_TRUE(listing.contains(" data.json\n"));
    EXPECT_TRUE(listing.contains(" Images/\n"));
    EXPECT_TRUE(listing.contains(" Images/photo one.jpg\n"));
    EXPECT_TRUE(listing.contains(" streamed.txt\n"));

    BackupError error{};
    auto reader = zip.open(archive, {}, &error);
    ASSERT_TRUE(reader);
    // The entries come back in the order in which they were packed.
    EXPECT_EQ(reader->entryNames(), QList<QString>({"data.json", "Images/", "Images/photo one.jpg", "streamed.txt"}));
    EXPECT_EQ(reader->read("streamed.txt", 1 << 20).value_or(""), streamed);
    EXPECT_EQ(reader->read("data.json", 100).value_or(""), "{\"x\":1}");
    // The entry is 7 bytes long. With a cap of 3 the read gives nothing at all rather than the
    // first 3 bytes.
    EXPECT_FALSE(reader->read("data.json", 3)) << "over its cap";
    EXPECT_FALSE(reader->read("missing.json", 100));
    ASSERT_TRUE(reader->copyTo("Images/photo one.jpg", dir.filePath("copy.jpg")));
    EXPECT_EQ(readAll(dir.filePath("copy.jpg")), QByteArray(5000, 'j'));
    EXPECT_FALSE(reader->copyTo("Images/photo one.jpg", dir.filePath("copy.jpg"))) << "never replaces";
}

TEST_F(ZipEngineFiles, PackNeverReplacesAndLeavesNothingOnFailure)
{
    const QString archive = dir.filePath("a.kestrumbackup");
    writeAll(archive, "mine");
    EXPECT_EQ(zip.pack({{"data.json", {}, "{}", true}}, archive), BackupError::packFailed);
    EXPECT_EQ(readAll(archive), "mine");

    const QString second = dir.filePath("b.kestrumbackup");
    // A source that is missing, a link or a FIFO fails the pack; none is
    // followed or waited on.
    QTemporaryDir sources;
    // The sources live in a folder of their own, so they do not show up in the listing of the
    // target folder at the end.
    writeAll(sources.filePath("real.jpg"), "jpeg");
    ASSERT_TRUE(QFile::link(sources.filePath("real.jpg"), sources.filePath("link.jpg")));
    ASSERT_TRUE(makeFifo(sources.filePath("fifo.jpg")));
    for (const char* name : {"gone.jpg", "link.jpg", "fifo.jpg"}) {
        SCOPED_TRACE(name);
        const QString source = sources.filePath(QString::fromLatin1(name));
        // Opening a FIFO for reading normally blocks until a writer appears, so a pack that did
        // this would hang the test without a watchdog to end the wait.
        FifoWatchdog watchdog(sources.filePath("fifo.jpg"));
        EXPECT_EQ(zip.pack({{"Images/x.jpg", source, {}, false}}, second), BackupError::packFailed);
        EXPECT_FALSE(watchdog.released()) << "the pack waited on a FIFO";
    }
    // The same entry from an ordinary file succeeds, which shows that the three failures above
    // were due to the kind of source.
    ASSERT_FALSE(zip.pack({{"Images/x.jpg", sources.filePath("real.jpg"), {}, false}}, second));
    // The target must be free again. Otherwise the next pack would fail because the file exists
    // and not because of its stream.
    ASSERT_TRUE(QFile::remove(second));
    // A stream that fails part way.
    int calls = 0;
    // Fills three chunks completely and fails on the fourth call. The count of 4 checked below
    // also shows that the packer does not ask again after a failure.
    const ZipEngine::Stream failing = [&](char* data, qint64 maxSize) -> qint64 {
        if (++calls > 3)
            return -1;
        std::memset(data, 'x', size_t(maxSize));
        return maxSize;
    };
    EXPECT_EQ(zip.pack({{"data.json", {}, {}, true, failing}}, second), BackupError::packFailed);
    EXPECT_EQ(calls, 4);
    // Hidden files are listed too, so a temporary file left under a dotted name would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.kestrumbackup"}));
}

TEST_F(ZipEngineFiles, OpenRefusesWhatCouldEscapeOrExhaust)
{
    // The limits are small so that each case passes just one of them: 1001 bytes against 1000 for
    // an entry, 800 + 800 = 1600 against 1500 in total, and five entries against four.
    ZipEngine::Limits small;
    small.maxEntryBytes = 1000;
    small.maxTotalBytes = 1500;
    small.maxEntries = 4;
    const struct {
        const char* what;
        ArchiveBuilder archive;
    } cases[] = {
        {"climbing name", ArchiveBuilder().file("data.json", "{}").file("../x", "x")},
        {"inner climb", ArchiveBuilder().file("Images/../../x", "x")},
        {"absolute", ArchiveBuilder().file("/etc/x", "x")},
        {"backslash", ArchiveBuilder().file("a\\..\\..\\x", "x")},
        {"symlink", ArchiveBuilder().folder("Images/").symlink("Images/a.jpg", "/etc/passwd")},
        {"oversized entry", ArchiveBuilder().file("Images/big.jpg", QByteArray(1001, 'z'))},
        {"total too large", ArchiveBuilder().file("a", QByteArray(800, 'z')).file("b", QByteArray(800, 'z'))},
        {"too many entries", ArchiveBuilder().file("a", "1").file("b", "2").file("c", "3").file("d", "4").file("e", "5")},
        {"two of one name", ArchiveBuilder().file("a", "1").file("a", "2")},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString("%1.zip").arg(c.what));
        if (!c.archive.write(path)) {
            // libzip itself refuses to write duplicate names; nothing to read then.
            EXPECT_STREQ(c.what, "two of one name");
            continue;
        }
        // Starts as a different error, so the check below passes only if open() really sets it.
        BackupError error = BackupError::packFailed;
        EXPECT_FALSE(zip.open(path, small, &error)) << c.what;
        EXPECT_EQ(error, BackupError::invalidArchive) << c.what;
    }
    writeAll(dir.filePath("text.kestrumbackup"), "this is no archive");
    BackupError error = BackupError::packFailed;
    EXPECT_FALSE(zip.open(dir.filePath("text.kestrumbackup"), small, &error));
    EXPECT_EQ(error, BackupError::invalidArchive);
    EXPECT_FALSE(zip.open(dir.filePath("missing.kestrumbackup"), small, &error));

    // The counterpart to the refusals: an entry of exactly 1000 bytes is still within the limit,
    // and dots inside a name do no harm.
    const QString fine = dir.filePath("fine.zip");
    ASSERT_TRUE(ArchiveBuilder().file("a..b", QByteArray(1000, 'z')).folder("Images/").write(fine));
    EXPECT_TRUE(zip.open(fine, small, &error));
}

// Damage inside an entry's data does not show when the archive is opened, since the directory is
// intact. It comes out when the data is read and its checksum does not match.
TEST_F(ZipEngineFiles, DamagedEntryFailsWhenRead)
{
    const QString path = dir.filePath("damaged.zip");
    const QByteArray payload = QByteArray(4000, 'q') + "tail";
    ASSERT_TRUE(ArchiveBuilder().file("Images/a.jpg", payload).write(path));
    QByteArray bytes = readAll(path);
    // The name is 12 bytes long, and its first occurrence is in the local header, ahead of the
    // central directory.
    const qsizetype at = bytes.indexOf("Images/a.jpg") + 12; // the stored data follows the local header
    // A name that was not found gives -1 + 12 = 11 and stops the test here, before a wrong byte is
    // changed.
    ASSERT_GT(at, 12);
    // An exclusive or with a value other than zero always changes the byte, whatever it was.
    bytes[at + 5] = char(bytes[at + 5] ^ 0x55);
    writeAll(path, bytes);
    BackupError error{};
    auto reader = zip.open(path, {}, &error);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->read("Images/a.jpg", 1 << 20));
    EXPECT_FALSE(reader->copyTo("Images/a.jpg", dir.filePath("out.jpg")));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.jpg"))) << "a partial file is removed";
}
