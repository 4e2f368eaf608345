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
    if (g_noAtime.load(std::memory_order_relaxed)) {
        errno = 0;
        const int fd = PrivateFiles::openRegularForReading(folder, name, O_NOATIME);
        if (fd >= 0 || errno != EPERM)
            return fd;
        g_noAtime.store(false, std::memory_order_relaxed);
    }
    return PrivateFiles::openRegularForReading(folder, name);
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
