#pragma once

#include "core/capture/CaptureOutcome.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// Checks on what other processes send to the session service: text or image
// bytes only, with caps on their size, and the outcome names the service
// replies with.
namespace kestrum::ServiceRequest {

// Characters of one text request.
constexpr qsizetype maxTextLength = 1 << 20;
// Bytes of one encoded image.
constexpr qsizetype maxImageBytes = 32 << 20;
// Memory the decoder may take for one image, in megabytes.
constexpr int imageAllocationLimitMb = 256;
// Pixels of one decoded image (a 7680 x 5120 screen fits).
constexpr qint64 maxImagePixels = 40'000'000;
// Pixels an image may declare per byte of its encoding. Deflate packs at
// most about 1,032 bytes into one, so even a one-bit PNG stays near 8,300
// pixels a byte, and GIF's LZW far below; a header that claims more is a
// bomb (a 32-byte GIF that claims 38 million pixels decodes for seconds
// into a blank canvas).
constexpr qint64 maxPixelsPerByte = 10'000;

enum class TextVerdict { accepted, empty, tooLong };

struct CheckedText {
    TextVerdict verdict = TextVerdict::empty;
    // The text trimmed of white space and line breaks when accepted.
    QString text;
};

// The text trimmed of white space and line breaks; `empty` when nothing is
// left, `tooLong` when the text is longer than the cap.
CheckedText checkText(const QString& text);

// The accepted text of checkText(), or nothing.
std::optional<QString> acceptText(const QString& text);

// The raster format the bytes start with ("png", "jpeg", "webp", "bmp",
// "tiff", "gif"); empty for anything else. Formats that can name outside
// resources (SVG and the like) are never recognised.
QByteArray rasterFormat(const QByteArray& bytes);

enum class ImageVerdict { decoded, unsupported, tooLarge, undecodable };

struct DecodedImage {
    ImageVerdict verdict = ImageVerdict::undecodable;
    QImage image;
};

// Decodes the bytes with the reader of their raster format only. Bytes over
// the cap, images of more pixels than the bound and images that claim more
// pixels than their bytes can hold are `tooLarge` (checked on the header
// before any pixel is decoded); bytes of no raster format are `unsupported`.
// Safe to call from any thread.
DecodedImage checkImage(const QByteArray& bytes);

// The decoded image of checkImage(), or a null image.
QImage decodeImage(const QByteArray& bytes);

// What the service replies to its caller.
namespace Outcome {
inline const QString saved = QStringLiteral("saved");
inline const QString duplicate = QStringLiteral("duplicate");
inline const QString noSelection = QStringLiteral("noSelection");
inline const QString tooLong = QStringLiteral("tooLong");
inline const QString tooLarge = QStringLiteral("tooLarge");
inline const QString failed = QStringLiteral("failed");
} // namespace Outcome

QString outcomeName(const CaptureOutcome& outcome);

} // namespace kestrum::ServiceRequest
