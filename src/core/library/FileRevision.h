#pragma once

#include <QString>
#include <QtGlobal>

namespace kestrum {

// Which version of a file a view shows: its modification time and size.
// Files are replaced by renaming a new file over them, so a rewrite changes
// the time (to the nanosecond where the file system keeps it) and usually the
// size. A file that is absent or cannot be examined has the null revision.
struct FileRevision {
    qint64 modifiedNs = -1;
    qint64 size = -1;

    bool isNull() const { return modifiedNs < 0 && size < 0; }
    // The revision of the file at `path` now, without following a symbolic link.
    static FileRevision of(const QString& path);

    friend bool operator==(const FileRevision& a, const FileRevision& b)
    {
        return a.modifiedNs == b.modifiedNs && a.size == b.size;
    }
    friend bool operator!=(const FileRevision& a, const FileRevision& b) { return !(a == b); }
};

} // namespace kestrum
