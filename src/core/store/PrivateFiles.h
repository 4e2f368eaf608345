#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QFile;

namespace kestrum {

// File-system helpers for the user's private data: folders are created 0700
// and files 0600, whatever the umask, because prompts hold whatever text the
// user selected.
class PrivateFiles {
public:
    // Creates the folder and any missing parents, each new one with mode
    // 0700. An existing folder is left as it is.
    static bool ensureDirectory(const QString& path, QString* error = nullptr);
    // Creates a new empty file with mode 0600; fails if anything exists there.
    static bool createEmptyFile(const QString& path, QString* error = nullptr);
    // Writes the bytes to a temporary file beside `path` and renames it over
    // `path`, so a reader sees the old or the new content, never a mix. The
    // file ends up with mode 0600. Whatever was at `path` (a symbolic link, a
    // FIFO) is replaced by the new file; nothing is written through it.
    static bool writeAtomically(const QString& path, const QByteArray& bytes);
    // Opens `name` for reading, relative to the folder open at `folder` (or
    // AT_FDCWD), only when it is a regular file: a symbolic link is not
    // followed, and a FIFO or device neither blocks nor is opened. The file
    // descriptor is blocking again when returned; -1 for anything else.
    static int openRegularForReading(int folder, const char* name, int extraFlags = 0);
    // Opens a regular file for reading without following a symbolic link at
    // `path`; null for anything else or when it cannot be opened.
    static std::unique_ptr<QFile> openRegularFile(const QString& path);
    // Reads a whole regular file without following a symbolic link at `path`.
    static std::optional<QByteArray> readRegularFile(const QString& path);
    // Reads the whole regular file open at `fd` into `buffer`, which keeps its
    // capacity from one call to the next, and closes `fd`. False for anything
    // but a regular file, or when reading fails.
    static bool readOpenFile(int fd, QByteArray& buffer);
};

} // namespace kestrum
