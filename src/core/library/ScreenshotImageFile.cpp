/*
 * Reads one screenshot through a single open handle: its revision on opening, then its size or a
 * shrunken image on request. The object owns the handle, and both reads rewind it and put a new
 * QImageReader on it, so they can be called in any order and repeatedly. Failures come back as an
 * empty optional.
 */
#include "ScreenshotImageFile.h"

#include "core/store/PrivateFiles.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <sys/stat.h>

namespace kestrum {

namespace {

// Decoding memory cap; thumbnails are decoded scaled down, far below it.
constexpr int allocationLimitMb = 256;

// Qt's 270-degree turn and its mirrored quarter turns contain the 90-degree flag too, so one test
// covers them.
bool turnsSideways(QImageIOHandler::Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

std::optional<ScreenshotImageFile> ScreenshotImageFile::open(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    std::unique_ptr<QFile> file = PrivateFiles::openRegularFile(path);
    if (!file)
        return std::nullopt;
    struct stat st {};
    // Asks the open handle, not the path, so a file put under the same name meanwhile cannot
    // supply the revision.
    if (::fstat(file->handle(), &st) != 0)
        return std::nullopt;
    // The time is in nanoseconds: 2 s and 5 ns give 2,000,000,005.
    const FileRevision revision{qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
    return ScreenshotImageFile(std::move(file), revision);
}

ScreenshotImageFile::ScreenshotImageFile(std::unique_ptr<QFile> file, FileRevision revision)
    : m_file(std::move(file)), m_revision(revision)
{
}

// Defaulted here because destroying the unique_ptr needs the complete QFile, which the header only
// forward-declares.
ScreenshotImageFile::ScreenshotImageFile(ScreenshotImageFile&&) noexcept = default;
ScreenshotImageFile& ScreenshotImageFile::operator=(ScreenshotImageFile&&) noexcept = default;
ScreenshotImageFile::~ScreenshotImageFile() = default;

std::optional<QSize> ScreenshotImageFile::pixelSize()
{
    if (!m_file->seek(0))
        return std::nullopt;
    QImageReader reader(m_file.get());
    QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    // The reader reports the size as stored: 400 x 300 with a quarter turn is shown as 300 x 400.
    if (turnsSideways(reader.transformation()))
        size.transpose();
    return size;
}

std::optional<QImage> ScreenshotImageFile::thumbnail(int maxPixelSize)
{
    if (!m_file->seek(0) || maxPixelSize <= 0)
        return std::nullopt;
    QImageReader reader(m_file.get());
    reader.setAllocationLimit(allocationLimitMb);
    reader.setAutoTransform(true);
    // The scaled size is given before the turn; the longer side is the same either way.
    const QSize stored = reader.size();
    // With a cap of 800, 3200 x 1000 is decoded as 800 x 250. expandedTo() keeps a very thin
    // image's short side from rounding to 0.
    if (stored.isValid() && qMax(stored.width(), stored.height()) > maxPixelSize)
        reader.setScaledSize(stored.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A reader that could not scale while decoding leaves it to us.
    if (qMax(image.width(), image.height()) > maxPixelSize)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace kestrum
