#include "ui/shell/PlaceholderWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Global hot keys, selection reading and screen grabs are X11 features.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRUM_VERSION));

    kestrum::PlaceholderWindow window;
    window.show();
    return app.exec();
}
