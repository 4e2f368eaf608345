#pragma once
// Another X client showing known content: a window outside the window
// manager's control made of four child windows, each filled by the server
// with its own background colour, so it needs no painting of its own.
// It also offers the checks a second client can make: whether it could grab
// the keyboard now, and a pointer driven through XTest.

#include <QRect>
#include <stdexcept>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace kestrum::test {

class ColourBlocksClient {
public:
    // Quadrant colours as 0xRRGGBB: top left, top right, bottom left, bottom right.
    static constexpr quint32 colours[4] = {0xE02020, 0x20C040, 0x2040E0, 0xF0D020};

    explicit ColourBlocksClient(const QRect& geometry)
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            throw std::runtime_error("no X display");
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_window = window(m_root, geometry.x(), geometry.y(), geometry.width(), geometry.height(), 0, true);
        const int w = geometry.width() / 2, h = geometry.height() / 2;
        window(m_window, 0, 0, w, h, colours[0], false);
        window(m_window, w, 0, geometry.width() - w, h, colours[1], false);
        window(m_window, 0, h, w, geometry.height() - h, colours[2], false);
        window(m_window, w, h, geometry.width() - w, geometry.height() - h, colours[3], false);
        xcb_map_subwindows(m_c, m_window);
        xcb_map_window(m_c, m_window);
        sync();
    }
    ~ColourBlocksClient()
    {
        xcb_destroy_window(m_c, m_window);
        xcb_disconnect(m_c);
    }
    ColourBlocksClient(const ColourBlocksClient&) = delete;
    ColourBlocksClient& operator=(const ColourBlocksClient&) = delete;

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

    void movePointer(int x, int y)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(x), qint16(y), 0);
        sync();
    }
    void pressButton() { fake(XCB_BUTTON_PRESS); }
    void releaseButton() { fake(XCB_BUTTON_RELEASE); }

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    void fake(quint8 type)
    {
        xcb_test_fake_input(m_c, type, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }

    xcb_window_t window(xcb_window_t parent, int x, int y, int w, int h, quint32 colour, bool topLevel)
    {
        const xcb_window_t id = xcb_generate_id(m_c);
        const quint32 values[] = {colour, topLevel ? 1u : 0u};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, id, parent, qint16(x), qint16(y), quint16(w), quint16(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        return id;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

} // namespace kestrum::test
