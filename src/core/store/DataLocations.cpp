/*
 * Computes paths below Qt's generic data location; nothing here is created or checked on disk.
 * dataFolderOf() starts from the given store file instead of root(), so a store elsewhere is
 * paired with the folder beside it.
 */
#include "DataLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrum {

QString DataLocations::root()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Kestrum"));
}

QString DataLocations::storeFile()
{
    return QDir(root()).filePath(QStringLiteral("store.sqlite"));
}

QString DataLocations::dataFolder()
{
    return QDir(root()).filePath(QStringLiteral("Data"));
}

QString DataLocations::dataFolderOf(const QString& storeFile)
{
    return QDir(QFileInfo(storeFile).absolutePath()).filePath(QStringLiteral("Data"));
}

} // namespace kestrum
