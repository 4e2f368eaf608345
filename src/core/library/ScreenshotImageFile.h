#pragma once

#include "FileRevision.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QFile;

namespace kestrum {

// One screenshot file opened for the grid: its revision, its pixel size read
// from the header, or a downsampled thumbnail. The file is opened once, so the
// revision and the pixels come from the same file even if it is replaced
// meanwhile. A symbolic link or anything but a regular file is refused.
class ScreenshotImageFile {
public:
    static std::optional<ScreenshotImageFile> open(const QString& path);

    ScreenshotImageFile(ScreenshotImageFile&&) noexcept;
    ScreenshotImageFile& operator=(ScreenshotImageFile&&) noexcept;
    ~ScreenshotImageFile();

    FileRevision revision() const { return m_revision; }

    // Width and height as shown, from the header only (no pixels decoded):
    // an orientation that turns the image by 90 degrees swaps them. Nothing
    // when the header cannot be read or a side is not positive.
    std::optional<QSize> pixelSize();

    // The image turned as its orientation says and shrunk so that its longer
    // side is at most `maxPixelSize` (never enlarged), decoded at that size.
    // Nothing when it cannot be decoded.
    std::optional<QImage> thumbnail(int maxPixelSize);

private:
    ScreenshotImageFile(std::unique_ptr<QFile> file, FileRevision revision);

    std::unique_ptr<QFile> m_file;
    FileRevision m_revision;
};

} // namespace kestrum
