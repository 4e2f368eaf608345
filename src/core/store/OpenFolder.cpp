#include "OpenFolder.h"

#include "PrivateFiles.h"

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
    return fd >= 0 && PrivateFiles::readOpenFile(fd, buffer);
}

bool OpenFolder::holdsRegularFile(const QString& name) const
{
    struct stat st {};
    return m_fd >= 0 && ::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(st.st_mode);
}

} // namespace kestrum
