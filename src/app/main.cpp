#include "app/ApplicationServices.h"
#include "app/X11ConnectionLoss.h"
#include "core/async/BackgroundPool.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/DataLocations.h"
#include "core/store/RestoreJournal.h"
#include "platform/LowPriorityThreads.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/theme/BandedScrollBarStyle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QStyle>
#include <QThreadPool>
#include <cstdio>
#include <memory>

using namespace kestrum;

int main(int argc, char** argv)
{
    // Global hot keys, selection reading and screen grabs are X11 features.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    X11ConnectionLoss::install();
    QApplication::setOrganizationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRUM_VERSION));
    // Ties the windows to the installed desktop entry (and its icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrum.Kestrum"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's raster painter splits large fills over the global pool and waits
    // for them: threads that expired while idle would be made again inside
    // a paint (the library window's first one). Idle threads cost no CPU.
    // Made now, all of them, at the process's own priority: one made later
    // from a background thread would take that thread's lower one.
    LowPriorityThreads::fill(*QThreadPool::globalInstance(), LowPriorityThreads::currentNiceness());
    // The application's own background work yields the processor to the
    // window's thread: a paint or a keystroke never waits behind a read of
    // the whole library. Before anything runs on that pool.
    LowPriorityThreads::fill(*backgroundPool(), 10);
    // The style chosen for the process (-style, QT_STYLE_OVERRIDE, the desktop's).
    QApplication::setStyle(new BandedScrollBarStyle(QApplication::style()->name()));

    // One instance per session: a second start shows the first one's library.
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto service = std::make_unique<KestrumSessionService>();
    const KestrumSessionService::Registration registration = service->registerOn(bus);
    if (registration == KestrumSessionService::Registration::alreadyRunning) {
        const KestrumSessionService::ShowLibraryAnswer answer =
            KestrumSessionService::askRunningInstanceToShowLibrary(bus);
        if (!answer.shown)
            std::fprintf(stderr, "%s\n", qPrintable(answer.problem));
        return answer.shown ? 0 : 1;
    }
    if (registration == KestrumSessionService::Registration::noBus)
        std::fprintf(stderr, "kestrum: no session bus; running without the session service\n");

    // The first window (at a launch, the toast naming refused hot keys) would
    // read the font configuration on this thread: dozens of files, about 20
    // ms. Read on a worker while the store and the services start; a window
    // that needs the fonts sooner waits for the rest of that read only.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });

    // Without its store the application cannot do anything useful.
    QString error;
    AppModelContainer* container = AppModelContainer::openShared(&error);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(AppModelContainer::failureMessage(error)));
        return 1;
    }

    // The store's check runs after the launch; a damaged store ends the
    // process as one refused at opening does, before anything was written.
    QObject::connect(container, &AppModelContainer::damaged, &app, [](const QString& reason) {
        std::fprintf(stderr, "%s\n", qPrintable(AppModelContainer::failureMessage(reason)));
        QCoreApplication::exit(1);
    });

    // A restore cut short (a crash, a kill) is finished or undone before
    // anything reads the library.
    RestoreJournal::recover(container->mainContext(), DataLocations::dataFolder());

    ApplicationServices services(UserDefaults::shared(), *container);
    if (registration == KestrumSessionService::Registration::registered)
        services.attachSessionService(*service);
    services.start();

    return app.exec();
}
