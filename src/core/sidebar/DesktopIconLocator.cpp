/*
 * Vets an icon value in two separate ways and loads it. A value starting with "/" is resolved to
 * its canonical path, checked against the data folders and decoded to a bounded size. Other values
 * must pass the theme name pattern before they reach the icon theme. Each rejection ends in a null
 * icon, so callers test for that and get no reason.
 */
#include "DesktopIconLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kestrum {

DesktopIconLocator::DesktopIconLocator(QStringList dataDirs)
    : m_dataDirs(std::move(dataDirs))
{
    if (m_dataDirs.isEmpty())
        m_dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

bool DesktopIconLocator::isValidIdentifier(const QString& id)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_-][A-Za-z0-9._-]{0,254}$)"));
    return plain.match(id).hasMatch() && !id.contains(QStringLiteral(".."));
}

bool DesktopIconLocator::isValidThemeName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_+-][A-Za-z0-9._+-]{0,254}$)"));
    return plain.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

bool DesktopIconLocator::isInsideDataDirs(const QString& path) const
{
    if (!QDir::isAbsolutePath(path))
        return false;
    // Links and ".." are resolved before comparing, so a link inside a data folder that leads
    // elsewhere is refused. A path that doesn't exist resolves to empty and is refused too.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    for (const QString& dir : m_dataDirs) {
        const QString root = QFileInfo(dir).canonicalFilePath();
        // The added slash keeps "/usr/share2/a.png" from matching the root "/usr/share".
        if (!root.isEmpty() && canonical.startsWith(root + u'/'))
            return true;
    }
    return false;
}

QIcon DesktopIconLocator::icon(const QString& iconValue, int side) const
{
    const QString value = iconValue.trimmed();
    if (value.isEmpty())
        return {};
    if (value.startsWith(u'/')) {
        if (!isInsideDataDirs(value))
            return {};
        const QFileInfo info(QFileInfo(value).canonicalFilePath());
        if (!info.isFile() || info.size() > maxIconFileBytes)
            return {};
        QImageReader reader(info.filePath());
        reader.setAllocationLimit(64);
        // With `side` 16 the box is 64 by 64, so a 512 by 256 image is decoded as 64 by 32.
        // Formats that can't scale while reading keep their full size, within the allocation
        // limit.
        if (reader.supportsOption(QImageIOHandler::ScaledSize) && reader.size().isValid())
            reader.setScaledSize(reader.size().scaled(side * 4, side * 4, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        return QIcon(QPixmap::fromImage(image));
    }
    if (!isValidThemeName(value))
        return {};
    return QIcon::fromTheme(value);
}

} // namespace kestrum
