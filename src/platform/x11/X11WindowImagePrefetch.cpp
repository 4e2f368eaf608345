/*
 * Runs a callback that makes a window's image, then has the server copy that image from shared
 * memory on a worker thread, so that the server has read all of it. makeAndPrefetch() takes an id
 * from Qt's connection on each side of the callback, idsBetween() lists the ids in the gap, and
 * readSegment() finds the segment among them and walks through the image. The future yields true
 * only when the server accepted every stripe; each other outcome is a plain false.
 */
#include "X11WindowImagePrefetch.h"

#include "platform/x11/X11Connection.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <xcb/shm.h>

namespace kestrum {

namespace {

// Qt makes the segment and a pixmap while it sizes an image; more ids
// between the bounds mean something else took ids meanwhile.
constexpr int kMostCandidates = 8;

// xcb wants xcb_disconnect() even for a connection that failed to open, so the deleter covers the
// early returns too.
struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Bytes per row of a Z-format image of `depth` on this server.
int strideFor(xcb_connection_t* c, uint8_t depth, int width)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth != depth)
            continue;
        const int pad = it.data->scanline_pad;
        const int bits = width * it.data->bits_per_pixel;
        // Rounds the row up to a whole number of pads, then turns bits into bytes. A width of 101
        // at 24 bits with a pad of 32 is 2424 bits, which takes 76 pads, or 304 bytes. A depth the
        // server does not list gives 0, which the caller treats as failure.
        return (bits + pad - 1) / pad * pad / 8;
    }
    return 0;
}

bool readSegment(const QList<uint32_t>& candidates, xcb_window_t window, QSize pixels, int stripeBytes)
{
    std::unique_ptr<xcb_connection_t, Disconnect> c(X11Connection::connectPrivately());
    if (xcb_connection_has_error(c.get()))
        return false;
    // A server that does not share memory with this one (a remote display).
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c.get(), &xcb_shm_id);
    if (!shm || !shm->present)
        return false;
    // Supplies the depth and root the pixmap needs. A window closed in the meantime gives no
    // reply.
    std::unique_ptr<xcb_get_geometry_reply_t, XcbFree> geometry(
        xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr));
    if (!geometry)
        return false;
    const uint8_t depth = geometry->depth;
    const int width = pixels.width();
    const int height = pixels.height();
    const int stride = strideFor(c.get(), depth, width);
    if (stride <= 0)
        return false;
    // At 7680 bytes a row, a stripe of 262144 bytes holds 34 rows. A row larger than the stripe
    // still gives 1. The clamp needs a height of at least 1, which makeAndPrefetch() ensures by
    // turning away empty sizes.
    const int rows = std::clamp(stripeBytes / stride, 1, height);

    const xcb_pixmap_t pixmap = xcb_generate_id(c.get());
    xcb_create_pixmap(c.get(), depth, pixmap, geometry->root, uint16_t(width), uint16_t(rows));
    const xcb_gcontext_t gc = xcb_generate_id(c.get());
    const uint32_t noExposures = 0;
    xcb_create_gc(c.get(), gc, pixmap, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

    const auto putStripe = [&](xcb_shm_seg_t segment, int top) {
        const int h = std::min(rows, height - top);
        // The full image size goes with each request although only `h` rows are copied: the server
        // checks it against the segment, so an id naming a smaller segment, or no segment, comes
        // back as an error. Each stripe lands at the pixmap's origin over the one before, as the
        // copy itself is never used.
        const xcb_void_cookie_t cookie = xcb_shm_put_image_checked(
            c.get(), pixmap, gc, uint16_t(width), uint16_t(height), 0, uint16_t(top), uint16_t(width), uint16_t(h), 0,
            0, depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
        // The round trip is where the server turns to other clients.
        std::unique_ptr<xcb_generic_error_t, XcbFree> error(xcb_request_check(c.get(), cookie));
        return !error && !xcb_connection_has_error(c.get());
    };

    xcb_shm_seg_t segment = 0;
    // The first stripe doubles as the test of a candidate, so the loop below starts at the second.
    // With 1080 rows in stripes of 34, the last one starts at row 1054 and has 26 rows.
    for (const uint32_t candidate : candidates) {
        if (putStripe(candidate, 0)) {
            segment = candidate;
            break;
        }
    }
    bool complete = segment != 0;
    for (int top = rows; complete && top < height; top += rows) {
        // The window was resized or closed: its image went with the segment.
        complete = putStripe(segment, top);
    }
    xcb_free_gc(c.get(), gc);
    xcb_free_pixmap(c.get(), pixmap);
    xcb_flush(c.get());
    return complete;
}

} // namespace

X11WindowImagePrefetch::X11WindowImagePrefetch(int stripeBytes)
    : m_stripeBytes(std::max(stripeBytes, 1))
{ }

QList<uint32_t> X11WindowImagePrefetch::idsBetween(uint32_t before, uint32_t after, uint32_t increment)
{
    QList<uint32_t> ids;
    if (increment == 0 || after <= before || (after - before) % increment != 0)
        return ids;
    // Both ends are left out of the count: 0x105 and 0x108 with an increment of 1 give 2, the ids
    // 0x106 and 0x107. The checks above keep the division valid and the quotient at least 1, so
    // the subtraction cannot wrap.
    const uint32_t count = (after - before) / increment - 1;
    if (count == 0 || count > uint32_t(kMostCandidates))
        return ids;
    for (uint32_t id = before + increment; id < after; id += increment)
        ids.append(id);
    return ids;
}

QFuture<bool> X11WindowImagePrefetch::makeAndPrefetch(const std::function<QSize()>& make, quintptr window)
{
    const std::optional<X11Connection> qt = X11Connection::fromApplication();
    // The image is made even when nothing can be prefetched, since the callback's work is needed
    // either way.
    if (!qt || !window) {
        make();
        return QtFuture::makeReadyFuture(false);
    }
    const uint32_t mask = xcb_get_setup(qt->connection)->resource_id_mask;
    // Nothing may come between these three steps: each id taken from Qt's connection outside the
    // callback would widen the range. The two ids serve only as markers.
    const uint32_t before = xcb_generate_id(qt->connection);
    const QSize pixels = make();
    const uint32_t after = xcb_generate_id(qt->connection);
    // Ids advance by the lowest set bit of the mask, which this expression isolates: a mask of
    // 0x1ffff8 gives 8.
    const QList<uint32_t> candidates = idsBetween(before, after, mask & (~mask + 1));
    // X requests carry widths and heights in 16 bits, so larger sizes would be cut off by the
    // casts in readSegment().
    if (candidates.isEmpty() || pixels.isEmpty() || pixels.width() > 0xffff || pixels.height() > 0xffff)
        return QtFuture::makeReadyFuture(false);
    // Everything is captured by value, so the worker touches neither this object nor Qt's
    // connection.
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [candidates, window = xcb_window_t(window), pixels, stripe = m_stripeBytes] {
                                 return readSegment(candidates, window, pixels, stripe);
                             });
}

} // namespace kestrum
