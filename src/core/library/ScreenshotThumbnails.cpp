/*
 * Serves thumbnails and sizes for paths the file manager accepts. A thumbnail request opens the
 * file before looking in the cache, because the key needs the revision of the file as it is now.
 * The mutex covers only the cache; opening and decoding run outside it, so one tile's decode does
 * not hold up another's lookup.
 */
#include "ScreenshotThumbnails.h"

#include "ScreenshotImageFile.h"
#include "core/store/FileStorageManager.h"

namespace kestrum {

namespace {

QString cacheKey(const QString& path, const FileRevision& revision)
{
    return path + QLatin1Char('\n') + QString::number(revision.modifiedNs) + QLatin1Char('\n')
        + QString::number(revision.size);
}

} // namespace

ScreenshotThumbnails& ScreenshotThumbnails::shared()
{
    static ScreenshotThumbnails instance(FileStorageManager::shared());
    return instance;
}

ScreenshotThumbnails::ScreenshotThumbnails(FileStorageManager& files, qint64 costLimit) : m_files(files)
{
    m_cache.setMaxCost(costLimit);
}

std::optional<QImage> ScreenshotThumbnails::thumbnail(const QString& path)
{
    const std::optional<QString> confined = m_files.confinedPath(path);
    if (!confined)
        return std::nullopt;
    std::optional<ScreenshotImageFile> file = ScreenshotImageFile::open(*confined);
    if (!file)
        return std::nullopt;
    const QString key = cacheKey(*confined, file->revision());
    {
        QMutexLocker lock(&m_mutex);
        // Copied while the lock is held: the cache owns the object, and another thread's insert
        // may delete it.
        if (const QImage* cached = m_cache.object(key))
            return *cached;
    }
    ++m_decodes;
    std::optional<QImage> image = file->thumbnail(maxPixelSize);
    if (!image)
        return std::nullopt;
    // The cache takes ownership of the new QImage and may drop it at once if it costs more than
    // the limit, so the local image is returned. An 800 x 500 thumbnail costs 400,000.
    QMutexLocker lock(&m_mutex);
    // Two tiles that missed together both decode; the later store wins.
    m_cache.insert(key, new QImage(*image), qint64(image->width()) * image->height());
    return image;
}

std::optional<QSize> ScreenshotThumbnails::pixelSize(const QString& path) const
{
    const std::optional<QString> confined = m_files.confinedPath(path);
    if (!confined)
        return std::nullopt;
    std::optional<ScreenshotImageFile> file = ScreenshotImageFile::open(*confined);
    if (!file)
        return std::nullopt;
    return file->pixelSize();
}

qint64 ScreenshotThumbnails::cachedCost() const
{
    QMutexLocker lock(&m_mutex);
    return m_cache.totalCost();
}

qsizetype ScreenshotThumbnails::cachedCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_cache.count();
}

} // namespace kestrum
