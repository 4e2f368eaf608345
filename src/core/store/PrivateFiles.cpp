#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {
namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool PrivateFiles::ensureDirectory(const QString& path, QString* error)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString current = clean;
    while (!QFileInfo(current).exists()) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    if (!QFileInfo(current).isDir()) {
        if (error)
            *error = QStringLiteral("not a folder: %1").arg(current);
        return false;
    }
    for (const QString& dir : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = QStringLiteral("cannot create %1: %2").arg(dir, errnoText());
            return false;
        }
    }
    if (!QFileInfo(clean).isDir()) {
        if (error)
            *error = QStringLiteral("not a folder: %1").arg(clean);
        return false;
    }
    return true;
}

bool PrivateFiles::createEmptyFile(const QString& path, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot create %1: %2").arg(path, errnoText());
        return false;
    }
    ::close(fd);
    return true;
}

bool PrivateFiles::writeAtomically(const QString& path, const QByteArray& bytes)
{
    // Not QSaveFile: it writes to the target of a symbolic link at `path`
    // and gives the new file the old one's mode. rename() replaces the name
    // itself, whatever it was.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0600) == 0;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            written = false;
        else
            done += n;
    }
    // On disk before the rename, so a crash leaves the old or the new file.
    written = written && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

int PrivateFiles::openRegularForReading(int folder, const char* name, int extraFlags)
{
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<QFile> PrivateFiles::openRegularFile(const QString& path)
{
    const int fd = openRegularForReading(AT_FDCWD, QFile::encodeName(path).constData());
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

std::optional<QByteArray> PrivateFiles::readRegularFile(const QString& path)
{
    // Plain system calls: the library reads thousands of small texts this
    // way, and QFile spends several more calls on each.
    const int fd = openRegularForReading(AT_FDCWD, QFile::encodeName(path).constData());
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    if (!readOpenFile(fd, bytes))
        return std::nullopt;
    return bytes;
}

bool PrivateFiles::readOpenFile(int fd, QByteArray& buffer)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than the size, so a file that grew is seen to go on.
    // A regular file reads short only at its end, so a short read needs no
    // second call to learn that (a backup reads thousands of texts).
    const qsizetype wanted = qsizetype(st.st_size) + 1;
    if (buffer.size() < wanted)
        buffer.resize(wanted);
    qsizetype filled = 0;
    for (;;) {
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2);
        const size_t room = size_t(buffer.size() - filled);
        // pread: reading at an offset takes no lock on the file position,
        // which a read() in a process of several threads does.
        const ssize_t n = ::pread(fd, buffer.data() + filled, room, off_t(filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        filled += n;
        if (n == 0 || size_t(n) < room)
            break;
    }
    ::close(fd);
    buffer.truncate(filled);
    return true;
}

} // namespace kestrum
