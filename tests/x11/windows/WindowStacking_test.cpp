/*
 * Checks against a real X server how WindowOrdering::bringAllForward leaves the program's windows
 * stacked. The stack is read over an xcb connection separate from Qt's, which also makes the
 * window that stands for another application. The server keeps request order only within one
 * connection, so the tests flush Qt's requests before they act or read through the other one.
 */
#include "ui/windows/WindowOrdering.h"
#include "x11/support/QtConnection.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace kestrum;

// Under a bare X server (no window manager) top-level windows are children of
// the root window, and the root's child list is the real stacking order.
namespace {

class X11Stacking {
public:
    X11Stacking()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~X11Stacking() { xcb_disconnect(m_c); }

    bool ok() const { return xcb_connection_has_error(m_c) == 0; }

    // Another application's window, mapped on top of everything.
    xcb_window_t mapForeignWindow()
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 400, 300, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_c, w);
        // With no sibling named, the mode puts the window above the whole stack, not above one
        // given window.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        sync();
        return w;
    }

    // The given windows in stacking order, bottom first.
    QList<xcb_window_t> order(const QList<xcb_window_t>& of)
    {
        sync();
        QList<xcb_window_t> result;
        // The server lists children bottom first, and filtering keeps that order: children {c, a,
        // b} asked for {a, b, c} give {c, a, b}. Without a reply the result is empty, which
        // matches none of the expected orders.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return result;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (of.contains(children[i]))
                result.append(children[i]);
        }
        std::free(tree);
        return result;
    }

private:
    // A reply comes only after the server has handled the earlier requests of this connection, so
    // the round trip is the point and its content is dropped.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
};

// Qt sends its requests on its own connection: make sure the server has them.
void flushQt()
{
    // A failed ASSERT leaves only this function: the calling test is marked as failed but runs on.
    QCoreApplication::processEvents();
    ASSERT_TRUE(kestrum::test::syncQtConnection());
}

xcb_window_t id(QWidget& w)
{
    return static_cast<xcb_window_t>(w.winId());
}

} // namespace

TEST(WindowStacking, WindowsRiseByFirstShowingWithTheKeyOnTopAboveOtherApplications)
{
    X11Stacking x;
    ASSERT_TRUE(x.ok());
    // Installed before the first show(), since the expected order rests on which window was shown
    // first.
    WindowOrdering::installObservers();

    QWidget first, second, third, hidden;
    for (QWidget* w : {&first, &second, &third, &hidden}) {
        w->resize(200, 150);
    }
    first.show();
    second.show();
    third.show();
    hidden.show();
    for (QWidget* w : {&first, &second, &third})
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    hidden.hide();
    // Scramble the stack, then let another application cover everything.
    third.lower();
    first.raise();
    flushQt();
    const xcb_window_t foreign = x.mapForeignWindow();

    // Bottom first, the stack is now third, second, first, foreign, so no window stands where the
    // check below wants it.
    WindowOrdering::bringAllForward(&second);
    flushQt();

    const QList<xcb_window_t> all{id(first), id(second), id(third), foreign};
    // The key window ends on top, and the others keep the order of their first showing beneath it.
    EXPECT_EQ(x.order(all), (QList<xcb_window_t>{foreign, id(first), id(third), id(second)}));
    EXPECT_FALSE(hidden.isVisible());
}

TEST(WindowStacking, WithoutAKeyTheNewestWindowEndsOnTop)
{
    X11Stacking x;
    ASSERT_TRUE(x.ok());
    WindowOrdering::installObservers();

    QWidget older, newer;
    older.resize(200, 150);
    newer.resize(200, 150);
    older.show();
    newer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&newer));
    older.raise();
    flushQt();
    const xcb_window_t foreign = x.mapForeignWindow();

    // The older window was raised above the newer one, so a plain lift of both as they stand would
    // fail the check.
    WindowOrdering::bringAllForward(nullptr);
    flushQt();

    EXPECT_EQ(x.order({id(older), id(newer), foreign}), (QList<xcb_window_t>{foreign, id(older), id(newer)}));
}
