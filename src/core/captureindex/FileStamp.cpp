#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

namespace kestrum {
namespace {

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_nsec);
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{qint64(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
                     quint64(info.st_ino)};
}

bool FileStamp::settled() const
{
    // The kernel stamps files from the coarse clock (or finer), so a change
    // time behind the coarse clock's present cannot come again.
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return false;
    return changedNs < nanoseconds(now);
}

} // namespace kestrum
