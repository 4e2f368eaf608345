#pragma once

#include <QByteArray>
#include <QString>

namespace kestrum {

// A file the user picked outside the library (an exported picture): written
// whole or not at all, with the usual permissions, for other programs to open.
class ExportedFile {
public:
    // Writes to a temporary file beside `path` and renames it over `path`, so
    // a failed write leaves what was there; false when it could not be written.
    static bool write(const QString& path, const QByteArray& bytes);
};

} // namespace kestrum
