/*
 * Encodes annotated images and puts them on disk. replacePromptImage confines the path, encodes to
 * JPEG, writes the file and then drops the cached copy; the first step that fails ends it with its
 * own Outcome. writeExport takes bytes that are already encoded and passes them to ExportedFile.
 */
#include "AnnotatedImageWriter.h"

#include "core/store/ExportedFile.h"
#include "core/store/FileStorageManager.h"
#include "core/store/PrivateFiles.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcViewer, "kestrum.viewer")

namespace kestrum {
namespace {

std::optional<QByteArray> encode(const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality, as pngData passes, leaves the writer's default in place.
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QByteArray> AnnotatedImageWriter::jpegData(const QImage& image)
{
    // JPEG has no alpha: transparent parts come out white, not black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        {
            // The inner block ends the painter before the image is encoded, so that no drawing is
            // still open on it.
            QPainter painter(&flat);
            painter.drawImage(0, 0, image);
        }
        return encode(flat, "jpg", jpegQuality);
    }
    return encode(image, "jpg", jpegQuality);
}

std::optional<QByteArray> AnnotatedImageWriter::pngData(const QImage& image)
{
    return encode(image, "png", -1);
}

AnnotatedImageWriter::Outcome AnnotatedImageWriter::replacePromptImage(FileStorageManager& store,
                                                                       const QString& path, const QImage& image)
{
    const std::optional<QString> confined = store.confinedPath(path);
    // The suffix test is case-sensitive: a name ending in ".JPG" is refused like a path the store
    // rejects.
    if (!confined || !confined->endsWith(QLatin1String(".jpg"))) {
        qCWarning(lcViewer) << "refused to write an image outside the data folder";
        return Outcome::pathRefused;
    }
    // Encoding first means that a failure here leaves the existing file untouched.
    const std::optional<QByteArray> jpeg = jpegData(image);
    if (!jpeg)
        return Outcome::encodingFailed;
    if (!PrivateFiles::writeAtomically(*confined, *jpeg)) {
        qCWarning(lcViewer) << "could not replace an annotated image";
        return Outcome::writeFailed;
    }
    // Comes after the write: dropped earlier, the cache could be filled again from the old file.
    store.removeCachedImage(*confined);
    return Outcome::written;
}

bool AnnotatedImageWriter::writeExport(const QString& path, const QByteArray& bytes)
{
    return ExportedFile::write(path, bytes);
}

} // namespace kestrum
