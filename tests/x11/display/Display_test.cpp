#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>

// The X11 tests run on a real X server; this guards the harness itself.
TEST(X11Display, RunsOnTheXcbPlatformWithARealScreen)
{
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));

    QWidget w;
    w.resize(200, 100);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
}
