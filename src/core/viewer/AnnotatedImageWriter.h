#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace kestrum {

class FileStorageManager;

// Writes an annotated picture: over a prompt's image file (JPEG, quality 92,
// replaced atomically, so a failed write leaves the old file as it was), or
// as a PNG copy where the user chose. Only a real write drops the file
// store's cached image and announces the change.
class AnnotatedImageWriter {
public:
    static constexpr int jpegQuality = 92;

    enum class Outcome { written, pathRefused, encodingFailed, writeFailed };

    AnnotatedImageWriter() = delete;

    // `path` must name a prompt's ".jpg" inside the store's data folder.
    static Outcome replacePromptImage(FileStorageManager& store, const QString& path, const QImage& image);
    static std::optional<QByteArray> jpegData(const QImage& image);
    static std::optional<QByteArray> pngData(const QImage& image);
    // A file the user picked: replaced atomically, the usual permissions.
    static bool writeExport(const QString& path, const QByteArray& bytes);
};

} // namespace kestrum
