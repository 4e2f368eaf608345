#include "DataLocations.h"

#include <QDir>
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

} // namespace kestrum
