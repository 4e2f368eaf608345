#pragma once
// Another X client showing known content in a window outside the window
// manager's control: four child windows each filled by the server with its
// own background colour, or a picture set as the window's background pixmap.
// Either way the server paints it, so the client needs no painting of its own.
// It also offers the checks a second client can make: whether it could grab
// the keyboard now, and a pointer driven through XTest.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace kestrum::test {

class ForeignWindowClient {
public:
    // Quadrant colours as 0xRRGGBB: top left, top right, bottom left, bottom right.
    static constexpr quint32 colours[4] = {0xE02020, 0x20C040, 0x2040E0, 0xF0D020};

    // Four colour blocks filling the geometry.
    explicit ForeignWindowClient(const QRect& geometry)
        : ForeignWindowClient()
    {
        m_window = window(m_root, geometry, XCB_CW_BACK_PIXEL, 0);
        const int w = geometry.width() / 2, h = geometry.height() / 2;
        window(m_window, QRect(0, 0, w, h), XCB_CW_BACK_PIXEL, colours[0]);
        window(m_window, QRect(w, 0, geometry.width() - w, h), XCB_CW_BACK_PIXEL, colours[1]);
        window(m_window, QRect(0, h, w, geometry.height() - h), XCB_CW_BACK_PIXEL, colours[2]);
        window(m_window, QRect(w, h, geometry.width() - w, geometry.height() - h), XCB_CW_BACK_PIXEL, colours[3]);
        xcb_map_subwindows(m_c, m_window);
        xcb_map_window(m_c, m_window);
        sync();
    }

    // A picture of the window's size at its top left corner.
    ForeignWindowClient(const QPoint& topLeft, const QImage& picture)
        : ForeignWindowClient()
    {
        const xcb_pixmap_t pixmap = upload(picture.convertToFormat(QImage::Format_RGB32));
        m_window = window(m_root, QRect(topLeft, picture.size()), XCB_CW_BACK_PIXMAP, pixmap);
        xcb_free_pixmap(m_c, pixmap); // the window keeps it
        xcb_map_window(m_c, m_window);
        sync();
    }

    ~ForeignWindowClient()
    {
        xcb_destroy_window(m_c, m_window);
        xcb_disconnect(m_c);
    }
    ForeignWindowClient(const ForeignWindowClient&) = delete;
    ForeignWindowClient& operator=(const ForeignWindowClient&) = delete;

    // True when this client could take the keyboard now (the grab is let
    // go again at once); false while another client holds it.
    bool canGrabKeyboard()
    {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            m_c,
            xcb_grab_keyboard(m_c, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (granted)
            xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
        sync();
        return granted;
    }

    // The colour the screen shows at a point, as the server has it (a 24-bit
    // screen stores a pixel as blue, green, red and a spare byte).
    QRgb screenPixel(QPoint at)
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(at.x()), qint16(at.y()), 1, 1, ~0u),
            nullptr);
        if (!reply)
            return 0;
        QRgb pixel = 0;
        const quint8* data = xcb_get_image_data(reply);
        if (reply->depth == 24 && xcb_get_image_data_length(reply) >= 4)
            pixel = qRgb(data[2], data[1], data[0]);
        std::free(reply);
        return pixel;
    }

    void movePointer(int x, int y)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(x), qint16(y), 0);
        sync();
    }
    void pressButton() { fake(XCB_BUTTON_PRESS); }
    void releaseButton() { fake(XCB_BUTTON_RELEASE); }

    // A real drag: press, two moves, release, each a server event. Before
    // the next step the receiver has taken in the last one: `seen(point)`
    // tells when it has the pointer there.
    void drag(QPoint from, QPoint to, const std::function<bool(QPoint)>& seen)
    {
        const QPoint middle = (from + to) / 2;
        movePointer(from.x(), from.y());
        pressButton();
        expectSeen(seen, from);
        movePointer(middle.x(), middle.y());
        expectSeen(seen, middle);
        movePointer(to.x(), to.y());
        expectSeen(seen, to);
        releaseButton();
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    static void expectSeen(const std::function<bool(QPoint)>& seen, QPoint at)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen(at); }, 5000))
            << "the pointer at " << at.x() << "," << at.y() << " never arrived";
    }

    ForeignWindowClient()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            throw std::runtime_error("no X display");
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = m_screen->root;
    }

    void fake(quint8 type)
    {
        xcb_test_fake_input(m_c, type, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }

    // `background` is a pixel value or a pixmap, as `backgroundMask` says.
    xcb_window_t window(xcb_window_t parent, const QRect& r, quint32 backgroundMask, quint32 background)
    {
        const xcb_window_t id = xcb_generate_id(m_c);
        const quint32 values[] = {background, parent == m_root ? 1u : 0u};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, id, parent, qint16(r.x()), qint16(r.y()), quint16(r.width()),
                          quint16(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          backgroundMask | XCB_CW_OVERRIDE_REDIRECT, values);
        return id;
    }

    // The image in a pixmap of the screen's depth, sent in bands of rows that
    // each fit in one request. Our pixels are 0xffRRGGBB words, which is the
    // layout of a 24-bit server image.
    xcb_pixmap_t upload(const QImage& image)
    {
        if (m_screen->root_depth != 24)
            throw std::runtime_error("the test display must have depth 24");
        const xcb_pixmap_t pixmap = xcb_generate_id(m_c);
        xcb_create_pixmap(m_c, m_screen->root_depth, pixmap, m_root, quint16(image.width()),
                          quint16(image.height()));
        const xcb_gcontext_t gc = xcb_generate_id(m_c);
        xcb_create_gc(m_c, gc, pixmap, 0, nullptr);
        const int rowBytes = image.width() * 4;
        const int maxBytes = int(xcb_get_maximum_request_length(m_c)) * 4 - 64;
        const int band = std::max(1, maxBytes / rowBytes);
        for (int y = 0; y < image.height(); y += band) {
            const int rows = std::min(band, image.height() - y);
            QByteArray bytes;
            bytes.reserve(rows * rowBytes);
            for (int row = y; row < y + rows; ++row)
                bytes.append(reinterpret_cast<const char*>(image.constScanLine(row)), rowBytes);
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, quint16(image.width()), quint16(rows), 0,
                          qint16(y), 0, m_screen->root_depth, quint32(bytes.size()),
                          reinterpret_cast<const quint8*>(bytes.constData()));
        }
        xcb_free_gc(m_c, gc);
        return pixmap;
    }

    xcb_connection_t* m_c;
    xcb_screen_t* m_screen = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

} // namespace kestrum::test
