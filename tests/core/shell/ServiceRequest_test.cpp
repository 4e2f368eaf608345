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
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    put(29, crc ^ 0xffffffffu);
    EXPECT_TRUE(ServiceRequest::decodeImage(bytes).isNull());
}
