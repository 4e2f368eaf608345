/*
 * Checks the rules for text and images handed to a service request. Text is trimmed and refused
 * when blank or too long. An image passes through stages: its byte count, its format by magic
 * bytes, the size its header claims against fixed and byte-related pixel limits, and only then
 * decoding; the stage that stops it decides the verdict. Some helpers build the input byte by
 * byte, such as a PNG header with a false size and a matching checksum, so that a test reaches the
 * stage it is about.
 */
#include "core/shell/ServiceRequest.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace kestrum;

TEST(ServiceRequestTest, TextIsTrimmedAndBlankOrOversizedRefused)
{
    EXPECT_EQ(ServiceRequest::acceptText(QStringLiteral("  hello world \n")), QStringLiteral("hello world"));
    EXPECT_FALSE(ServiceRequest::acceptText(QString()).has_value());
    EXPECT_FALSE(ServiceRequest::acceptText(QStringLiteral("\n\n\r\n")).has_value());
    // The limit itself is still accepted: maxTextLength characters pass, one more is refused.
    EXPECT_FALSE(ServiceRequest::acceptText(QString(ServiceRequest::maxTextLength + 1, QLatin1Char('a'))).has_value());
    EXPECT_TRUE(ServiceRequest::acceptText(QString(ServiceRequest::maxTextLength, QLatin1Char('a'))).has_value());
}

TEST(ServiceRequestTest, PngBytesDecode)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QImage decoded = ServiceRequest::decodeImage(bytes);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(40, 30));
}

TEST(ServiceRequestTest, GarbageAndEmptyBytesGiveNoImage)
{
    EXPECT_TRUE(ServiceRequest::decodeImage(QByteArray("this is not an image at all")).isNull());
    EXPECT_TRUE(ServiceRequest::decodeImage(QByteArray()).isNull());
}

TEST(ServiceRequestTest, ImageBeyondTheAllocationLimitIsRefused)
{
    // A valid PNG header claiming 60000 x 60000 pixels: decoding would need
    // far more than the limit.
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "PNG"));
    // IHDR width and height sit at offsets 16 and 20 (big endian).
    const auto put = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, 60000);
    put(20, 60000);
    // Fix the chunk's CRC (over type and data, offsets 12..28) so only the size is wrong.
    quint32 crc = 0xffffffffu;
    // The 17 bytes are the 4 of the chunk type and the 13 of IHDR data. This is CRC-32 as PNG uses
    // it: start from all ones, take the bits lowest first, invert at the end.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    put(29, crc ^ 0xffffffffu);
    EXPECT_TRUE(ServiceRequest::decodeImage(bytes).isNull());
}

namespace {

// Empty bytes mean that the image could not be written in this format; callers must check for that
// before they draw conclusions from a refusal.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return {};
    return bytes;
}

// A PNG whose header claims `width` x `height` pixels, with a tiny valid
// compressed stream behind it: a decompression bomb's header.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QByteArray bytes = encoded(small, "png");
    const auto put = [&bytes](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(16, width);
    put(20, height);
    // Without a matching checksum the header would count as damaged, and the size check would not
    // be what is tested.
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    put(29, crc ^ 0xffffffffu);
    return bytes;
}

} // namespace

TEST(ServiceRequestTest, SvgAndOtherNonRasterFormatsAreRefusedBeforeDecoding)
{
    // An SVG that names a local file: decoding it would read that file.
    const QByteArray svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" height=\"64\">"
                           "<rect width=\"64\" height=\"64\" fill=\"red\"/>"
                           "<image xlink:href=\"file:///etc/hostname\" width=\"64\" height=\"64\"/></svg>";
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The gzip literal gives its length because it ends in a zero byte, which a plain C string
    // would lose. The last three come from real writers, so they are valid images that are refused
    // for their format alone.
    const Case cases[] = {
        {"svg", svg},
        {"svg without xml declaration", svg.mid(svg.indexOf("<svg"))},
        {"svg behind white space", "\n\n   " + svg},
        {"gzip-compressed svg", QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(64, 'a')},
        {"ppm", encoded(image, "ppm")},
        {"xpm", encoded(image, "xpm")},
        {"xbm", encoded(image.convertToFormat(QImage::Format_Mono), "xbm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        // An unrecognised format gives an empty name, and with it go the unsupported verdict and
        // the null image.
        EXPECT_TRUE(ServiceRequest::rasterFormat(c.bytes).isEmpty());
        const ServiceRequest::DecodedImage decoded = ServiceRequest::checkImage(c.bytes);
        EXPECT_EQ(decoded.verdict, ServiceRequest::ImageVerdict::unsupported);
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_TRUE(ServiceRequest::decodeImage(c.bytes).isNull());
    }
}

TEST(ServiceRequestTest, RasterFormatsAreRecognisedByTheirMagicBytesAndDecode)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    for (const char* format : {"png", "jpeg", "bmp", "tiff", "webp", "gif"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(image, format);
        if (bytes.isEmpty())
            continue; // no writer for this format here; the magic-byte table is checked below
        EXPECT_EQ(ServiceRequest::rasterFormat(bytes), QByteArray(format));
        const ServiceRequest::DecodedImage decoded = ServiceRequest::checkImage(bytes);
        ASSERT_EQ(decoded.verdict, ServiceRequest::ImageVerdict::decoded);
        EXPECT_EQ(decoded.image.size(), QSize(20, 10));
    }
    // Direct header checks cover formats whose writer may be absent. The lengths are explicit as
    // the literals contain zero bytes.
    EXPECT_EQ(ServiceRequest::rasterFormat(QByteArray("GIF89a\x01\x00\x01\x00", 10)), "gif");
    // RIFF is a shared container, so its first four bytes decide nothing: the tag at offset 8
    // makes this WebP, while WAVE in the same place is refused.
    EXPECT_EQ(ServiceRequest::rasterFormat(QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)), "webp");
    EXPECT_EQ(ServiceRequest::rasterFormat(QByteArray("MM\x00*\x00\x00\x00\x08", 8)), "tiff");
    EXPECT_TRUE(ServiceRequest::rasterFormat(QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16)).isEmpty());
}

TEST(ServiceRequestTest, ImagesBeyondThePixelBoundAreTooLargeBeforeAnyPixelIsDecoded)
{
    struct Case {
        quint32 width, height;
        ServiceRequest::ImageVerdict verdict;
    };
    // 8000 x 7000 is 56 million pixels, and 900000 x 100 is 90 million although one side is short.
    // 2000 x 2000 is just 4 million and fails only against the few bytes behind it; 500 x 500,
    // 250,000 pixels, gets through to the decoder.
    const Case cases[] = {
        {8000, 7000, ServiceRequest::ImageVerdict::tooLarge}, // the size that piled up memory
        {60000, 60000, ServiceRequest::ImageVerdict::tooLarge},
        {900000, 100, ServiceRequest::ImageVerdict::tooLarge},
        // More pixels than a stream of this size can hold, whatever its format.
        {2000, 2000, ServiceRequest::ImageVerdict::tooLarge},
        // Within both bounds the header passes, and the tiny stream then fails to fill it.
        {500, 500, ServiceRequest::ImageVerdict::undecodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const ServiceRequest::DecodedImage decoded = ServiceRequest::checkImage(pngClaiming(c.width, c.height));
        EXPECT_EQ(decoded.verdict, c.verdict);
        EXPECT_TRUE(decoded.image.isNull());
    }
    // These bytes match no known format, yet the verdict is tooLarge: the byte count is checked
    // before the format.
    EXPECT_EQ(ServiceRequest::checkImage(QByteArray(ServiceRequest::maxImageBytes + 1, '\xff')).verdict,
              ServiceRequest::ImageVerdict::tooLarge);
}

namespace {

// A GIF of one pixel on a logical screen of `width` x `height`: the reader
// paints the whole screen, a few dozen bytes for any number of pixels.
QByteArray gifScreen(quint16 width, quint16 height)
{
    // The pieces add up to 6 + 4 + 9 + 10 + 6 = 35 bytes for any screen size.
    QByteArray bytes("GIF89a");
    // GIF stores the low byte first: 7000 is 0x1B58 and becomes 58 1B.
    bytes += char(width & 0xff);
    bytes += char(width >> 8);
    bytes += char(height & 0xff);
    bytes += char(height >> 8);
    bytes += QByteArray("\x80\x00\x00" "\x00\x00\x00\xff\xff\xff", 9); // two global colours
    bytes += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // a 1 x 1 image at 0,0
    bytes += QByteArray("\x02\x02\x44\x01\x00\x3b", 6);                 // its LZW data, the end
    return bytes;
}

} // namespace

TEST(ServiceRequestTest, AnImageThatClaimsMorePixelsThanItsBytesCanHoldIsTooLarge)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        ServiceRequest::ImageVerdict verdict;
        QSize size; // 0 x 0: no image
    };
    // 7680 x 5120 is 39.3 million pixels, more than the refused GIF claims. It must still pass,
    // because its compressed data is long enough for them; so the verdict rests on pixels per byte
    // as well as on the count.
    QImage white(7680, 5120, QImage::Format_Mono);
    white.fill(1);
    const Case cases[] = {
        {"a 35-byte GIF of 38.8 million pixels", gifScreen(7000, 5540), ServiceRequest::ImageVerdict::tooLarge, {0, 0}},
        {"a 35-byte GIF of 10,000 pixels", gifScreen(100, 100), ServiceRequest::ImageVerdict::decoded, {100, 100}},
        // The most a real screenshot can shrink to: a blank screen in one bit.
        {"a one-bit PNG of a blank 7680 x 5120 screen", encoded(white, "png"), ServiceRequest::ImageVerdict::decoded,
         {7680, 5120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const ServiceRequest::DecodedImage decoded = ServiceRequest::checkImage(c.bytes);
        EXPECT_EQ(decoded.verdict, c.verdict);
        // A null QImage reports 0 x 0, so this also shows that no image came with a refusal.
        EXPECT_EQ(decoded.image.size(), c.size);
    }
}

TEST(ServiceRequestTest, TruncatedAndGarbledImagesAreUndecodable)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xff));
    for (const char* format : {"png", "bmp"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(image, format);
        ASSERT_FALSE(bytes.isEmpty());
        // 40 bytes end inside the second chunk of the PNG and inside the headers of the BMP. The
        // signature is intact in both, so the format is recognised and it is the decoding that
        // fails.
        EXPECT_EQ(ServiceRequest::checkImage(bytes.left(40)).verdict, ServiceRequest::ImageVerdict::undecodable);
        EXPECT_EQ(ServiceRequest::checkImage(bytes.left(8) + QByteArray(400, '\x5a')).verdict,
                  ServiceRequest::ImageVerdict::undecodable);
    }
}

TEST(ServiceRequestTest, TextVerdictsAndOutcomeNames)
{
    EXPECT_EQ(ServiceRequest::checkText(QString(10 * 1024 * 1024, QLatin1Char('a'))).verdict,
              ServiceRequest::TextVerdict::tooLong);
    EXPECT_EQ(ServiceRequest::checkText(QStringLiteral(" \t\n")).verdict, ServiceRequest::TextVerdict::empty);
    const ServiceRequest::CheckedText ok = ServiceRequest::checkText(QStringLiteral(" a b \n"));
    EXPECT_EQ(ok.verdict, ServiceRequest::TextVerdict::accepted);
    EXPECT_EQ(ok.text, QStringLiteral("a b"));

    // The name does not depend on the capture type.
    EXPECT_EQ(ServiceRequest::outcomeName(CaptureOutcome::saved(PromptCaptureType::text)), "saved");
    EXPECT_EQ(ServiceRequest::outcomeName(CaptureOutcome::saved(PromptCaptureType::screenshot)), "saved");
    EXPECT_EQ(ServiceRequest::outcomeName(CaptureOutcome::duplicate()), "duplicate");
    EXPECT_EQ(ServiceRequest::outcomeName(CaptureOutcome::failed()), "failed");
}
