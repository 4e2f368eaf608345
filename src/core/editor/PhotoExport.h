#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUuid>

#include <optional>

namespace kestrum {

// Saving a prompt's picture as a JPEG file the user chose.
class PhotoExport {
public:
    static constexpr int reencodeQuality = 95;
    static constexpr qsizetype maxNameLength = 60; // user-perceived characters

    // The title's letters, marks, digits, blanks, "-" and "_", trimmed and cut
    // to 60 characters, else "Kestrum-" and the id's first 8 characters;
    // then ".jpg".
    static QString suggestedFileName(const QString& title, const QUuid& id);
    // The stored file's bytes as they are when it is a readable JPEG, else
    // `shown` encoded as JPEG at quality 95; nothing when both fail.
    static std::optional<QByteArray> bytesToWrite(const std::optional<QString>& storedPath, const QImage& shown);
    // Writes atomically; false when the file could not be written.
    static bool write(const QString& path, const QByteArray& bytes);
};

} // namespace kestrum
