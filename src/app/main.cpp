#include "core/store/AppModelContainer.h"
#include "ui/shell/PlaceholderWindow.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Global hot keys, selection reading and screen grabs are X11 features.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRUM_VERSION));

    // Without its store the application cannot do anything useful.
    QString error;
    if (!kestrum::AppModelContainer::openShared(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(kestrum::AppModelContainer::failureMessage(error)));
        return 1;
    }

    kestrum::PlaceholderWindow window;
    window.show();
    return app.exec();
}
