#include "OpenFolder.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrum {
namespace {

// Without O_NOATIME a first read after a write updates each file's inode;
// the kernel allows it only on our own files, so it is dropped at the
// first refusal.
std::atomic<bool> g_noAtime {true};

int openAt(int folder, const char* name)
{
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
    if (g_noAtime.load(std::memory_order_relaxed)) {
        const int fd = ::openat(folder, name, flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM)
            return fd;
        g_noAtime.store(false, std::memory_order_relaxed);
    }
    return ::openat(folder, name, flags);
}

} // namespace

OpenFolder::OpenFolder(const QString& path)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OpenFolder::read(const QString& name, QByteArray& buffer) const
{
    if (m_fd < 0)
        return false;
    const int fd = openAt(m_fd, QFile::encodeName(name).constData());
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One byte more than the size, so a file that grew is seen to go on; a
    // regular file reads short only at its end.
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

bool OpenFolder::holdsRegularFile(const QString& name) const
{
    struct stat st {};
    return m_fd >= 0 && ::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(st.st_mode);
}

} // namespace kestrum
