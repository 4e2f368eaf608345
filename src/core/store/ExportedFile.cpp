/*
 * Writes the bytes through QSaveFile, which replaces the target only in commit(); a short write is
 * cancelled and reported as false.
 */
#include "ExportedFile.h"

#include <QSaveFile>

namespace kestrum {

bool ExportedFile::write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace kestrum
