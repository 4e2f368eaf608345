#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Checks on what other processes send to the session service: text or image
// bytes only, with caps on their size.
namespace kestrum::ServiceRequest {

// Characters of one text request.
constexpr qsizetype maxTextLength = 1 << 20;
// Bytes of one encoded image.
constexpr qsizetype maxImageBytes = 32 << 20;
// Memory the decoder may take for one image, in megabytes.
constexpr int imageAllocationLimitMb = 256;

// The text trimmed of white space and line breaks; nothing when that is empty
// or the text is longer than the cap.
std::optional<QString> acceptText(const QString& text);

// The decoded image; a null image for bytes over the cap, bytes no reader
// knows, or an image that would need more memory than the limit.
QImage decodeImage(const QByteArray& bytes);

} // namespace kestrum::ServiceRequest
