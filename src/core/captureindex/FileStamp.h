#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kestrum {

// What the file system says of a file without reading it: any write, rename
// over it or change of its times gives another stamp (the change time moves
// with every write and cannot be set back from user space).
struct FileStamp {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;

    // The stamp of the regular file at `path` (a symbolic link is not
    // followed); nothing for anything else or when it cannot be looked at.
    static std::optional<FileStamp> of(const QString& path);

    // Whether a later change is sure to give another stamp: the clock file
    // times come from has moved past this one's change time. A file written
    // in the same tick as it was read may change again within that tick.
    bool settled() const;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace kestrum
