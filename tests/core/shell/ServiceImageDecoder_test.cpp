/*
 * Feeds encoded images to a decoder that works asynchronously and one at a time. A request is
 * queued or refused at once; an accepted one is answered later on the main thread with the decoded
 * image and a Done callback, and the next image starts only after that callback is called.
 * pending() counts the image in work or in use as well as those waiting. The tests run the event
 * loop through qWaitFor, since no answer arrives without it.
 */
#include "core/shell/ServiceImageDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QByteArray png(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(ServiceImageDecoderTest, DecodesAfterTheCallReturnsAndAnswersInOrderOnTheMainThread)
{
    ServiceImageDecoder decoder;
    QList<QSize> sizes;
    QList<bool> onMainThread;
    bool returned = false;
    bool early = false;
    for (int i = 1; i <= 4; ++i) {
        // Each size is different, 10 x 5 up to 40 x 20, so the list of sizes also proves the
        // order.
        ASSERT_TRUE(decoder.decode(png(10 * i, 5 * i, Qt::red), [&](const ServiceRequest::DecodedImage& decoded,
                                                                     const ServiceImageDecoder::Done& done) {
            done();
            // returned is still false while the loop runs, so an answer given inside decode()
            // would set early.
            early = early || !returned;
            sizes.append(decoded.image.size());
            onMainThread.append(QThread::currentThread() == qApp->thread());
        }));
    }
    returned = true;
    EXPECT_EQ(decoder.pending(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sizes.size() == 4; }, 20000));
    EXPECT_FALSE(early) << "an image was decoded inside the call";
    EXPECT_EQ(sizes, (QList<QSize>{{10, 5}, {20, 10}, {30, 15}, {40, 20}}));
    EXPECT_EQ(onMainThread, QList<bool>(4, true));
    // Waits for zero, so the test does not depend on the count having dropped by the last answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return decoder.pending() == 0; }, 20000));
}

TEST(ServiceImageDecoderTest, RequestsBeyondTheQueueAreRefusedAndTheQueueDrains)
{
    ServiceImageDecoder decoder;
    int answered = 0;
    int accepted = 0;
    int refused = 0;
    const QByteArray bytes = png(400, 300, Qt::blue);
    // No event loop runs between these calls, so no answer is delivered and nothing frees a place:
    // of maxWaiting + 5 requests, maxWaiting + 1 are taken and 4 refused.
    for (int i = 0; i < ServiceImageDecoder::maxWaiting + 5; ++i) {
        if (decoder.decode(bytes, [&](const ServiceRequest::DecodedImage&, const ServiceImageDecoder::Done& done) {
                done();
                ++answered;
            }))
            ++accepted;
        else
            ++refused;
    }
    // One is being decoded, maxWaiting wait behind it.
    EXPECT_EQ(accepted, ServiceImageDecoder::maxWaiting + 1);
    EXPECT_EQ(refused, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == accepted; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return decoder.pending() == 0; }, 20000));
    // A drained queue takes requests again.
    EXPECT_TRUE(decoder.decode(bytes, [&](const ServiceRequest::DecodedImage&, const ServiceImageDecoder::Done& done) {
        done();
        ++answered;
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == accepted + 1; }, 20000));
}

TEST(ServiceImageDecoderTest, VerdictsPassThrough)
{
    ServiceImageDecoder decoder;
    QList<ServiceRequest::ImageVerdict> verdicts;
    const auto record = [&](const ServiceRequest::DecodedImage& d, const ServiceImageDecoder::Done& done) {
        verdicts.append(d.verdict);
        done();
    };
    decoder.decode(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), record);
    // The bare PNG signature: the format is recognised, but there is nothing to decode, hence
    // undecodable and not unsupported.
    decoder.decode(QByteArray("\x89PNG\r\n\x1a\n", 8), record);
    decoder.decode(png(3, 3, Qt::black), record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return verdicts.size() == 3; }, 20000));
    EXPECT_EQ(verdicts, (QList<ServiceRequest::ImageVerdict>{ServiceRequest::ImageVerdict::unsupported,
                                                             ServiceRequest::ImageVerdict::undecodable,
                                                             ServiceRequest::ImageVerdict::decoded}));
}

TEST(ServiceImageDecoderTest, TheNextImageWaitsUntilThePreviousOneIsDone)
{
    ServiceImageDecoder decoder;
    // Keeping the Done copies without calling them holds each image in use.
    QList<ServiceImageDecoder::Done> held;
    const auto hold = [&](const ServiceRequest::DecodedImage&, const ServiceImageDecoder::Done& done) {
        held.append(done);
    };
    ASSERT_TRUE(decoder.decode(png(8, 8, Qt::red), hold));
    ASSERT_TRUE(decoder.decode(png(9, 9, Qt::red), hold));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() == 1; }, 20000));
    // The first image is still in use: the second is not decoded yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(held.size(), 1);
    EXPECT_EQ(decoder.pending(), 2);
    held[0]();
    held[0](); // a second call changes nothing
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.size() == 2; }, 20000));
    // Down from 2 by one only, so the repeated call did not count the second image as done.
    EXPECT_EQ(decoder.pending(), 1);
    held[1]();
    ASSERT_TRUE(QTest::qWaitFor([&] { return decoder.pending() == 0; }, 20000));
}
