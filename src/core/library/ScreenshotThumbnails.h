#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>
#include <atomic>
#include <optional>

namespace kestrum {

class FileStorageManager;

// The screenshot grid's pixel sizes and thumbnails, shared by every tile.
//
// Thumbnails are at most 800 pixels on their longer side, turned as the
// image's orientation says and decoded in full when made, so drawing never
// decodes. They are cached by path and file revision, with the pixel count as
// cost and 100 million pixels in all: an image rewritten in place (an
// annotation saved) is a new entry and shows its new content, while two tiles
// of the same file share one. Failures are not cached.
//
// Only files directly inside the data folder are read (FileStorageManager
// decides); any other path gives nothing. Safe to use from any thread.
class ScreenshotThumbnails {
public:
    static constexpr int maxPixelSize = 800;
    static constexpr qint64 cacheCostLimit = 100'000'000;

    // Over FileStorageManager::shared(); made on first use.
    static ScreenshotThumbnails& shared();
    explicit ScreenshotThumbnails(FileStorageManager& files, qint64 costLimit = cacheCostLimit);
    ScreenshotThumbnails(const ScreenshotThumbnails&) = delete;
    ScreenshotThumbnails& operator=(const ScreenshotThumbnails&) = delete;

    // The thumbnail of the file as it is now: cached, or decoded and cached.
    std::optional<QImage> thumbnail(const QString& path);
    // Width and height as shown (orientation applied), from the header only.
    std::optional<QSize> pixelSize(const QString& path) const;

    // Thumbnails decoded so far (cache misses that reached the decoder).
    qint64 decodeCount() const { return m_decodes.load(); }
    qint64 cachedCost() const;
    qsizetype cachedCount() const;

private:
    FileStorageManager& m_files;
    mutable QMutex m_mutex;
    QCache<QString, QImage> m_cache;
    std::atomic<qint64> m_decodes{0};
};

} // namespace kestrum
