/*
 * Writes and reads zip archives through libzip. pack() registers each item as a folder or a data
 * source, and the data is pulled only by zip_close() at the end, through readStream(), readFile()
 * or a plain buffer, so whatever they point to must live until then. open() checks the entries'
 * names, types and sizes against the limits before it hands the archive to a LibzipReader, which
 * looks files up by index and owns the archive from then on. While reading, stream() and
 * EntryDevice count the bytes and fail when they differ from the stored size.
 */
#include "LibzipEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

Q_LOGGING_CATEGORY(lcArchive, "kestrum.backup.archive")

namespace kestrum {
namespace {

constexpr qint64 kChunk = 256 * 1024;

// write() may take fewer bytes than offered, so the rest is offered again until nothing is left.
// On failure errno still holds the cause, which copyTo() picks up.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// One entry as a sequential device: what libzip gives, counted against the
// stored size; libzip checks the CRC at the end, so a damaged entry fails.
class EntryDevice : public QIODevice {
public:
    // Takes over `file` and closes it in the destructor. The reader's archive must still be open
    // while the device is read.
    EntryDevice(zip_file_t* file, qint64 size)
        : m_file(file), m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~EntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_failed)
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        // Three cases fail: a libzip error, more bytes than stated, and an end that comes too
        // early. With a stated size of 10, reading 8 and then 4 gives 12 and fails, and so does an
        // end after 8. The failure sticks, so later reads return -1 as well.
        if (n < 0 || m_read + n > m_size || (n == 0 && maxSize > 0 && m_read != m_size)) {
            m_failed = true;
            return -1;
        }
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    qint64 m_size;
    qint64 m_read = 0;
    bool m_failed = false;
};

class LibzipReader : public ZipArchiveReader {
public:
    LibzipReader(zip_t* archive, QHash<QString, zip_uint64_t> files, QList<QString> names)
        : m_archive(archive), m_files(std::move(files)), m_names(std::move(names))
    {
    }
    ~LibzipReader() override { zip_discard(m_archive); }

    // Folder names are listed here too, whereas contains() knows only files.
    QList<QString> entryNames() const override { return m_names; }
    bool contains(const QString& name) const override { return m_files.contains(name); }

    std::optional<QByteArray> read(const QString& name, qint64 maxBytes) override
    {
        QByteArray out;
        const bool ok = stream(name, maxBytes, [&](const char* data, qint64 size) {
            out.append(data, size);
            return true;
        });
        // An empty entry gives nothing, just like a failed read, so the caller cannot tell the two
        // apart.
        if (!ok || out.isEmpty())
            return std::nullopt;
        return out;
    }

    std::unique_ptr<QIODevice> openEntry(const QString& name) override
    {
        const auto it = m_files.constFind(name);
        if (it == m_files.constEnd())
            return nullptr;
        zip_stat_t st;
        zip_stat_init(&st);
        // Without a stored size the device would have nothing to count against.
        if (zip_stat_index(m_archive, *it, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return nullptr;
        zip_file_t* file = zip_fopen_index(m_archive, *it, 0);
        if (!file)
            return nullptr;
        return std::make_unique<EntryDevice>(file, qint64(st.size));
    }

    bool copyTo(const QString& name, const QString& path) override
    {
        const QByteArray target = QFile::encodeName(path);
        // O_EXCL makes an existing target an error, so the unlink() below can only remove a file
        // this call created. Mode 0600 keeps the contents private from the first byte.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        // Saved at once, because close() and unlink() may overwrite errno. It stays 0 when the
        // entry was at fault and closing worked, so the caller finds errno 0 for a bad entry and
        // the system's code for a failed write.
        int writeError = 0;
        const bool ok = stream(name, -1, [fd, &writeError](const char* data, qint64 size) {
            if (writeAll(fd, data, size))
                return true;
            writeError = errno;
            return false;
        });
        // close() can report a write error that was held back until now, so its failure also
        // discards the copy.
        const bool closed = ::close(fd) == 0;
        if (!closed && writeError == 0)
            writeError = errno;
        if (!ok || !closed) {
            ::unlink(target.constData());
            errno = writeError;
            return false;
        }
        return true;
    }

private:
    // Reads the entry in chunks; libzip checks the CRC at the end, so a
    // damaged entry fails here. `maxBytes` < 0: no cap of its own (the sizes
    // were checked when the archive was opened).
    template <typename Sink>
    bool stream(const QString& name, qint64 maxBytes, Sink&& sink)
    {
        const auto it = m_files.constFind(name);
        if (it == m_files.constEnd())
            return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_archive, *it, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return false;
        // Compared with the stored size before anything is unpacked. The loop below never passes
        // on more than that size, so the cap holds for the real data too.
        if (maxBytes >= 0 && qint64(st.size) > maxBytes)
            return false;
        zip_file_t* file = zip_fopen_index(m_archive, *it, 0);
        if (!file)
            return false;
        // An entry of 300000 bytes takes at least two chunks, for instance 262144 and 37856, and
        // then a read of 0 that marks the end.
        QByteArray buffer(kChunk, Qt::Uninitialized);
        qint64 total = 0;
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            total += n;
            // The stored size can lie; count what really comes out.
            if (total > qint64(st.size) || !sink(buffer.constData(), qint64(n))) {
                ok = false;
                break;
            }
        }
        zip_fclose(file);
        // An entry that ended early without an error from libzip is caught here. The sink has
        // already had its bytes by then, so callers must drop what they collected when this is
        // false.
        return ok && total == qint64(st.size);
    }

    zip_t* m_archive;
    // Maps file names to libzip indexes; folders are left out, so reading one fails as an unknown
    // name.
    QHash<QString, zip_uint64_t> m_files;
    QList<QString> m_names;
};

// What both read-once sources answer alike: no size known, every failure a
// read error, and the commands they support.
zip_int64_t answerOther(void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    switch (command) {
    case ZIP_SOURCE_STAT:
        // A freshly initialised record has no valid fields, which tells libzip that the size is
        // unknown.
        zip_stat_init(static_cast<zip_stat_t*>(data));
        return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR: {
        zip_error_t error;
        zip_error_init_with_code(&error, ZIP_ER_READ);
        const zip_int64_t n = zip_error_to_data(&error, data, length);
        zip_error_fini(&error);
        return n;
    }
    case ZIP_SOURCE_SUPPORTS:
        // The list ends with -1. No seek command is offered, so libzip has to read these sources
        // from front to back.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

// A stream as a libzip source: read once, front to back, while the archive
// is written. Its size is known only at its end.
struct StreamSource {
    const ZipEngine::Stream* stream;
    bool opened = false;
};

// `state` belongs to pack(), so closing and freeing have nothing to release. `opened` is not reset
// on close, which makes a second open fail.
zip_int64_t readStream(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<StreamSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // It cannot go back to its start.
        if (source->opened)
            return -1;
        source->opened = true;
        return 0;
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_READ: {
        // The request is capped at 1 GiB so it fits the signed type. A negative count from the
        // stream fails the source.
        const qint64 n = (*source->stream)(static_cast<char*>(data), qint64(std::min<zip_uint64_t>(length, 1u << 30)));
        return n < 0 ? -1 : zip_int64_t(n);
    }
    default:
        return answerOther(data, length, command);
    }
}

// A file as a libzip source, opened only when libzip reads it (an archive of
// thousands of images would otherwise hold a descriptor for each) and only
// when it is a regular file: a link is not followed, a FIFO not waited on.
struct FileSource {
    QByteArray path;
    // -1 means not open; the open and close commands below depend on it.
    int fd = -1;
};

zip_int64_t readFile(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<FileSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN: {
        if (source->fd >= 0)
            return -1;
        // O_NONBLOCK lets the open return at once on a FIFO with no writer. The type is then
        // checked on the descriptor, not the path, so it describes the very file that was opened.
        // The flag is cleared again before the reads.
        const int fd = ::open(source->path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat st {};
        const int flags = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0
            || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return -1;
        }
        source->fd = fd;
        return 0;
    }
    case ZIP_SOURCE_READ: {
        for (;;) {
            const ssize_t n = ::read(source->fd, data, size_t(std::min<zip_uint64_t>(length, 1u << 30)));
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 ? -1 : zip_int64_t(n);
        }
    }
    // Freeing may follow closing, so the descriptor is set to -1 to keep it from being closed
    // twice. After a close the file can be opened again.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        if (source->fd >= 0)
            ::close(source->fd);
        source->fd = -1;
        return 0;
    default:
        return answerOther(data, length, command);
    }
}

bool isPlainEntry(zip_t* archive, zip_uint64_t index, bool isFolder)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return true; // other systems store no file type that could be a link
    // Unix systems keep the file mode in the upper 16 bits. 0x81A40000 gives 0100644, a regular
    // file, and passes; 0xA1FF0000 gives 0120777, a symbolic link, and is refused. A folder entry
    // must have the folder type.
    const mode_t mode = mode_t(attributes >> 16);
    const mode_t type = mode & S_IFMT;
    if (type == 0)
        return true; // no type recorded
    return isFolder ? type == S_IFDIR : type == S_IFREG;
}

} // namespace

// Returns nothing on success. ZIP_EXCL makes an existing file at `archivePath` an error instead of
// adding to it.
std::optional<BackupError> LibzipEngine::pack(const QList<PackItem>& items, const QString& archivePath) const
{
    int errorCode = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &errorCode);
    if (!archive) {
        qCWarning(lcArchive) << "cannot create archive, libzip error" << errorCode;
        return BackupError::packFailed;
    }
    // Discarding drops the changes unwritten and frees the archive, so `archive` must not be used
    // after this. The message is taken first, as it belongs to the archive.
    auto fail = [&](const char* what) {
        qCWarning(lcArchive) << what << zip_strerror(archive);
        zip_discard(archive);
        return BackupError::packFailed;
    };
    // libzip keeps raw pointers to these objects. Each has its own allocation, so the pointers
    // stay valid when the vectors grow.
    std::vector<std::unique_ptr<StreamSource>> streams; // read in zip_close below
    std::vector<std::unique_ptr<FileSource>> files;
    for (const PackItem& item : items) {
        const QByteArray name = item.name.toUtf8();
        // An item with no path, no bytes and no stream is a folder. Otherwise a stream comes
        // before a path, and a path before bytes.
        if (item.sourcePath.isEmpty() && item.bytes.isEmpty() && !item.stream) {
            if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                return fail("cannot add folder:");
            continue;
        }
        zip_source_t* source = nullptr;
        if (item.stream) {
            streams.push_back(std::make_unique<StreamSource>(StreamSource {&item.stream}));
            source = zip_source_function(archive, readStream, streams.back().get());
        } else if (!item.sourcePath.isEmpty()) {
            files.push_back(std::make_unique<FileSource>(FileSource {QFile::encodeName(item.sourcePath)}));
            source = zip_source_function(archive, readFile, files.back().get());
        } else { // `items` outlives zip_close below, so the bytes need no copy
            source = zip_source_buffer(archive, item.bytes.constData(), zip_uint64_t(item.bytes.size()), 0);
        }
        if (!source)
            return fail("cannot read source:");
        // From a successful add on, the archive owns the source and frees it. Only after a failed
        // add must it be freed here.
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail("cannot add file:");
        }
        if (!item.compress && zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            return fail("cannot set compression:");
    }
    // The sources are read here, so an unreadable file or a failing stream shows up only now. A
    // failed close leaves the archive open: the error codes are read first, then fail() discards
    // it.
    if (zip_close(archive) != 0) {
        const int system = zip_error_code_system(zip_get_error(archive));
        const bool full = zip_error_system_type(zip_get_error(archive)) == ZIP_ET_SYS
                          && (system == ENOSPC || system == EDQUOT);
        fail("cannot write archive:");
        return full ? BackupError::diskFull : BackupError::packFailed;
    }
    // libzip makes the file after the umask; backups hold private texts.
    QFile::setPermissions(archivePath, QFile::ReadOwner | QFile::WriteOwner);
    return std::nullopt;
}

std::unique_ptr<ZipArchiveReader> LibzipEngine::open(const QString& archivePath, const Limits& limits,
                                                     BackupError* error) const
{
    // Every refusal gives the same error, whatever the cause. `error` may be null and is left
    // untouched on success.
    auto refuse = [error](zip_t* archive) -> std::unique_ptr<ZipArchiveReader> {
        if (archive)
            zip_discard(archive);
        if (error)
            *error = BackupError::invalidArchive;
        return nullptr;
    };
    const QFileInfo info(archivePath);
    // isFile() follows links, so a link to a regular file has to be ruled out separately.
    if (info.isSymLink() || !info.isFile())
        return refuse(nullptr);
    int errorCode = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!archive)
        return refuse(nullptr);

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > limits.maxEntries)
        return refuse(archive);
    QHash<QString, zip_uint64_t> files;
    QList<QString> names;
    names.reserve(qsizetype(count));
    qint64 total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return refuse(archive);
        const QString name = QString::fromUtf8(st.name);
        const bool isFolder = name.endsWith(u'/');
        if (!isSafeEntryName(name) || !isPlainEntry(archive, i, isFolder))
            return refuse(archive);
        // The stored size is unsigned; a value beyond the range of qint64 turns negative and is
        // refused here.
        if (qint64(st.size) < 0 || qint64(st.size) > limits.maxEntryBytes)
            return refuse(archive);
        // Small entries are exempt, since they may shrink strongly without unpacking to much.
        // Above the floor, 10000000 bytes packed into 10000 give a ratio of 1000. The divisor is
        // at least 1, so a packed size of 0 does not divide by zero.
        if (qint64(st.size) > limits.ratioFloorBytes
            && (!(st.valid & ZIP_STAT_COMP_SIZE) || qint64(st.size) / std::max<qint64>(qint64(st.comp_size), 1) > limits.maxRatio))
            return refuse(archive);
        // Checked after each addition, so the loop stops at the first entry that passes the total.
        total += qint64(st.size);
        if (total > limits.maxTotalBytes)
            return refuse(archive);
        if (files.contains(name))
            return refuse(archive); // two entries of one name: which one is meant?
        names.append(name);
        if (!isFolder)
            files.insert(name, i);
    }
    // The reader now owns the archive and discards it when destroyed, so none of the refusals
    // above may follow this point.
    return std::make_unique<LibzipReader>(archive, std::move(files), std::move(names));
}

} // namespace kestrum
