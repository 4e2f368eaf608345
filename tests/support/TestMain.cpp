// Shared main of every test program: a QApplication (offscreen, or the Xvfb
// display for the X11 tests) and private XDG folders for the whole process.
#include "TestEnvironment.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
#ifndef KESTRUM_TEST_X11
    qputenv("QT_QPA_PLATFORM", "offscreen");
#else
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fprintf(stderr, "X11 tests need DISPLAY (run them through scripts/test)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
#endif

    kestrum::test::ScopedXdgDirs xdg;
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    return RUN_ALL_TESTS();
}
