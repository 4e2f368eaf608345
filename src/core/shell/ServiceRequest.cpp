/*
 * Judges text and image bytes and returns a verdict with the usable content, which is empty or
 * null unless accepted. Images pass the cheap tests first: size in bytes, leading signature,
 * declared dimensions, and only then the decode. acceptText and decodeImage are thin wrappers that
 * drop the verdict.
 */
#include "core/shell/ServiceRequest.h"

#include <QBuffer>
#include <QImageReader>

namespace kestrum::ServiceRequest {

CheckedText checkText(const QString& text)
{
    // Measured before trimming, so surrounding white space counts towards the cap.
    if (text.size() > maxTextLength)
        return {TextVerdict::tooLong, {}};
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {TextVerdict::empty, {}};
    return {TextVerdict::accepted, trimmed};
}

std::optional<QString> acceptText(const QString& text)
{
    CheckedText checked = checkText(text);
    if (checked.verdict != TextVerdict::accepted)
        return std::nullopt;
    return std::move(checked.text);
}

QByteArray rasterFormat(const QByteArray& bytes)
{
    // Lengths are passed explicitly because the TIFF signatures contain a zero byte, which would
    // end a C string early. Input that is too short simply does not match.
    const auto startsWith = [&bytes](qsizetype at, const char* magic, qsizetype length) {
        return bytes.size() >= at + length && bytes.mid(at, length) == QByteArray::fromRawData(magic, length);
    };
    if (startsWith(0, "\x89PNG\r\n\x1a\n", 8))
        return QByteArrayLiteral("png");
    if (startsWith(0, "\xff\xd8\xff", 3))
        return QByteArrayLiteral("jpeg");
    // Bytes 4 to 7 hold the RIFF chunk size, which varies, so they are skipped.
    if (startsWith(0, "RIFF", 4) && startsWith(8, "WEBP", 4))
        return QByteArrayLiteral("webp");
    // Two letters alone are a weak signature, hence the extra minimum length.
    if (startsWith(0, "BM", 2) && bytes.size() >= 26)
        return QByteArrayLiteral("bmp");
    if (startsWith(0, "II*\0", 4) || startsWith(0, "MM\0*", 4))
        return QByteArrayLiteral("tiff");
    if (startsWith(0, "GIF87a", 6) || startsWith(0, "GIF89a", 6))
        return QByteArrayLiteral("gif");
    return {};
}

DecodedImage checkImage(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {ImageVerdict::undecodable, {}};
    if (bytes.size() > maxImageBytes)
        return {ImageVerdict::tooLarge, {}};
    const QByteArray format = rasterFormat(bytes);
    if (format.isEmpty())
        return {ImageVerdict::unsupported, {}};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {ImageVerdict::undecodable, {}};
    // Process-wide in Qt 6; the same limit holds for every decode.
    QImageReader::setAllocationLimit(imageAllocationLimitMb);
    // Only the reader of the format the bytes start with: no guessing that
    // could hand them to a reader of another format.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const auto tooLarge = [&bytes](QSize size) {
        // Widened before multiplying: 100,000 x 100,000 would overflow an int. The tighter bound
        // wins: 1,000 bytes may claim at most 10 million pixels, while from 4,000 bytes on the
        // fixed 40 million applies.
        const qint64 pixels = qint64(size.width()) * size.height();
        return pixels > maxImagePixels || pixels > qint64(bytes.size()) * maxPixelsPerByte;
    };
    const QSize size = reader.size();
    // An invalid size means the reader could not tell it without decoding; such images go on and
    // are measured after the read below.
    if (size.isValid() && tooLarge(size))
        return {ImageVerdict::tooLarge, {}};
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {ImageVerdict::undecodable, {}};
    if (tooLarge(image.size()))
        return {ImageVerdict::tooLarge, {}};
    return {ImageVerdict::decoded, image};
}

QImage decodeImage(const QByteArray& bytes)
{
    return checkImage(bytes).image;
}

QString outcomeName(const CaptureOutcome& outcome)
{
    switch (outcome.kind) {
    case CaptureOutcome::Kind::saved: return Outcome::saved;
    case CaptureOutcome::Kind::duplicate: return Outcome::duplicate;
    case CaptureOutcome::Kind::failed: return Outcome::failed;
    }
    // Reached only by a value outside the enumerators.
    return Outcome::failed;
}

} // namespace kestrum::ServiceRequest
