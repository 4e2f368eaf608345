#pragma once

#include <QByteArray>
#include <QString>

namespace kestrum {

// A folder opened once, its files then read by plain name relative to it:
// a pass over thousands of small files spares resolving the folder's path
// for each. Symbolic links are not followed; only regular files are read.
// One instance serves any number of threads.
class OpenFolder {
public:
    explicit OpenFolder(const QString& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The whole file `name` (a plain name the caller has checked) into
    // `buffer`, which keeps its capacity from one call to the next.
    bool read(const QString& name, QByteArray& buffer) const;
    // Whether `name` is a regular file of the folder itself (not a link).
    bool holdsRegularFile(const QString& name) const;

private:
    int m_fd = -1;
};

} // namespace kestrum
