#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kestrum {

// Why a piece of backup work failed; the manager turns it into the alert text.
enum class BackupError {
    packFailed,         // the archive could not be written
    unpackFailed,       // an entry could not be unpacked to disk
    invalidArchive,     // not a readable backup (listing, names, types, sizes, data.json)
    unsupportedVersion, // data.json decodes but its version is not 1
    diskFull,           // the disk (or the user's quota) ran out of space
    tooLarge,           // the library does not fit the limits a restore accepts
};

// One archive opened for reading whose every entry passed the checks of
// ZipEngine::open. Not thread-safe; one thread at a time.
class ZipArchiveReader {
public:
    virtual ~ZipArchiveReader() = default;

    virtual QList<QString> entryNames() const = 0;
    virtual bool contains(const QString& name) const = 0;
    // The whole entry; nothing when it is missing, a folder, empty, larger
    // than `maxBytes` or damaged.
    virtual std::optional<QByteArray> read(const QString& name, qint64 maxBytes) = 0;
    // A file entry to read as a stream (the sizes were checked when the
    // archive was opened); a read fails when the entry turns out damaged.
    // Null when it is missing. Valid while this reader lives.
    virtual std::unique_ptr<QIODevice> openEntry(const QString& name) = 0;
    // Streams a file entry into a new file at `path` (mode 0600, never
    // replacing anything); false when the entry is missing, damaged or the
    // file cannot be written (a partial file is removed; errno then tells
    // why the write failed, and is 0 when reading the entry failed).
    virtual bool copyTo(const QString& name, const QString& path) = 0;
};

// ZIP archives in-process: no child process, no shell, no environment.
class ZipEngine {
public:
    // What a reader accepts; anything beyond is an invalid archive.
    struct Limits {
        qint64 maxEntries = 200000;
        qint64 maxEntryBytes = 512ll * 1024 * 1024;
        qint64 maxTotalBytes = 8ll * 1024 * 1024 * 1024;
        // An entry that grows more than this many times when unpacked is a
        // bomb, not a library; counted only above `ratioFloorBytes`.
        qint64 maxRatio = 200;
        qint64 ratioFloorBytes = 4ll * 1024 * 1024;
    };

    // Bytes made while the archive is written: each call fills up to
    // `maxSize` bytes at `data` and gives how many, 0 at the end, -1 on a
    // failure (the pack then fails). Called on the thread that packs.
    using Stream = std::function<qint64(char* data, qint64 maxSize)>;

    // One entry of a new archive: a file's bytes from disk, or bytes in
    // memory, or a stream, or (none of them) a folder entry; folder names
    // end in "/".
    struct PackItem {
        QString name;
        QString sourcePath;
        QByteArray bytes;
        bool compress = true;
        Stream stream = {};
    };

    virtual ~ZipEngine() = default;

    // Writes a new archive at `archivePath` holding `items` in order. Fails
    // (packFailed, or diskFull when space ran out) when something already
    // exists there or any source cannot be read; no file is left behind on
    // failure.
    virtual std::optional<BackupError> pack(const QList<PackItem>& items, const QString& archivePath) const = 0;

    // Opens an archive and checks every entry before anything is read: names
    // must be relative without "..", "\", NUL or control characters; entries
    // must be plain files or folders (no links, devices), within the limits.
    // Null with invalidArchive when the file is no such archive.
    virtual std::unique_ptr<ZipArchiveReader> open(const QString& archivePath, const Limits& limits,
                                                   BackupError* error) const = 0;

    // The entry name check on its own: trimmed of spaces and tabs, a name
    // that starts with "/" or "\", holds "\" or a NUL or control character,
    // or has a component "..", is refused.
    static bool isSafeEntryName(const QString& name);
};

} // namespace kestrum
