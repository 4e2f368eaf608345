#pragma once

#include "platform/WindowImagePrefetch.h"

#include <QList>
#include <cstdint>

namespace kestrum {

// Qt's backing store on X11 shares each window's image with the server
// through a MIT-SHM segment that it makes, and names, while it sizes the
// image. The segment's name is one of the ids Qt's connection handed out
// meanwhile: ids taken just before and just after bound them. A worker on a
// connection of its own puts the segment into a pixmap of its own a stripe
// at a time, each stripe a round trip, and tries each bounded id until the
// server takes one as a segment of the image's size. Off X11, or when the
// ids are not bounded, this only makes the image.
class X11WindowImagePrefetch final : public WindowImagePrefetch {
public:
    // About this much of the image a request: the server's share of a
    // stripe stays near a millisecond.
    static constexpr int defaultStripeBytes = 256 * 1024;

    explicit X11WindowImagePrefetch(int stripeBytes = defaultStripeBytes);

    QFuture<bool> makeAndPrefetch(const std::function<QSize()>& make, quintptr window) override;

    // The ids strictly between `before` and `after` in the order a
    // connection hands them out (`increment` apart); none when they are not
    // a short run.
    static QList<uint32_t> idsBetween(uint32_t before, uint32_t after, uint32_t increment);

private:
    int m_stripeBytes;
};

} // namespace kestrum
