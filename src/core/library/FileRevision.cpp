/*
 * Reads a file's modification time and size as one comparable value.
 */
#include "FileRevision.h"

#include <QFile>
#include <sys/stat.h>

namespace kestrum {

FileRevision FileRevision::of(const QString& path)
{
    struct stat st {};
    // Directories, symbolic links and other non-regular files get the null revision too.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return FileRevision{qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
}

} // namespace kestrum
