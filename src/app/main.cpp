#include "core/backup/BackupManager.h"
#include "core/capture/PromptCaptureService.h"
#include "core/capture/ScreenshotAnnotationEnrichment.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "core/migrations/DataMigrationService.h"
#include "core/store/DataLocations.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/TagDisplayNames.h"
#include "platform/UnavailableImageClassifier.h"
#include "platform/vision/VisionModule.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/tags/SmartTagEngine.h"
#include "platform/apertium/ApertiumTranslator.h"
#include "platform/archive/LibzipEngine.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/x11/X11FrontmostApplicationProvider.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticCopy.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/ApplicationTagBackends.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/shell/ShellComposition.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/ShellWindowActions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

using namespace kestrum;

int main(int argc, char** argv)
{
    // Global hot keys, selection reading and screen grabs are X11 features.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral(KESTRUM_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per session: a second start shows the first one's library.
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto service = std::make_unique<KestrumSessionService>();
    const KestrumSessionService::Registration registration = service->registerOn(bus);
    if (registration == KestrumSessionService::Registration::alreadyRunning) {
        const bool asked = KestrumSessionService::askRunningInstanceToShowLibrary(bus);
        return asked ? 0 : 1;
    }
    if (registration == KestrumSessionService::Registration::noBus)
        std::fprintf(stderr, "kestrum: no session bus; running without the session service\n");

    // Without its store the application cannot do anything useful.
    QString error;
    AppModelContainer* container = AppModelContainer::openShared(&error);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(AppModelContainer::failureMessage(error)));
        return 1;
    }

    UserDefaults& defaults = UserDefaults::shared();
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");

    // Language services (created on the main thread; the bridge stops on quit).
    lexical::LexicalSentenceEmbedder embedder{lexical::LexicalEmbedderOptions{}};
    AILanguageSupportService languages(embedder, defaults);
    VectorCategorizationService categorizer(languages, embedder);
    CategoryIconManager::shared().setCategoryInference(
        [&categorizer](const QString& foldedName) { return categorizer.categorize(foldedName); });
    ApertiumTranslator translator;
    TagTranslationBridge bridge(translator);
    TranslationService translation(translator, bridge);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &bridge, [&bridge] { bridge.shutdown(); });

    SmartTagEngine::shared().setBackends(applicationTagBackends(translation));

    // Backups: ZIP archives in-process.
    BackupManager::installShared(std::make_unique<BackupManager>(BackupManager::Services{
        container, &FileStorageManager::shared(), std::make_shared<const LibzipEngine>(), &defaults,
        [](const QString& name) { return SmartTagEngine::shared().createTagEntity(name); },
        DataLocations::root() + QStringLiteral("/Backups")}));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { BackupManager::installShared(nullptr); });

    // X11 backends.
    std::unique_ptr<X11GlobalHotkeyBackend> hotkeyBackend;
    if (x11)
        hotkeyBackend = std::make_unique<X11GlobalHotkeyBackend>();
    X11FrontmostApplicationProvider frontmost;
    X11SelectionReader selections;
    X11SyntheticCopy syntheticCopy;

    // Capture: text recognition, person count (both from their module, loaded
    // by the first screenshot), no image classifier (none ships).
    auto vision = std::make_shared<const VisionImageAnalysisService>(
        std::make_shared<const DeferredTextRecognizer>(), std::make_shared<const UnavailableImageClassifier>(),
        std::make_shared<const DeferredPersonDetector>());
    ScreenshotAnnotationService annotations(
        [](const QString& text) { return SmartTagEngine::shared().detectLanguage(text); },
        [](const PromptItem& prompt) { return TagDisplayNames::tags(prompt); });
    ScreenshotAnnotationEnrichment enrichment(annotations, translation);
    PromptCaptureService captures(PromptCaptureService::Dependencies{
        FileStorageManager::shared(), categorizer, SmartTagEngine::shared(), vision, annotations, &enrichment,
        [](auto done) { ScreenCaptureService::shared().startCapture(std::move(done)); }, {}});

    ShellComposition shell(ShellComposition::Backends{
        defaults, *container, captures, hotkeyBackend.get(), frontmost, selections, syntheticCopy,
        QCoreApplication::applicationPid(), [x11, &syntheticCopy] { return x11 && syntheticCopy.isAvailable(); }, {}});

    // The library's first showing starts the background enrichment.
    QObject::connect(&shell.windows().library(), &HUDWindowManager::firstShown, &app, [container, &enrichment] {
        DataMigrationService::shared().enrichTagTranslationsWithAI(*container, [container, &enrichment] {
            enrichment.backfillAnnotations(container->mainContext());
        });
    });

    if (registration == KestrumSessionService::Registration::registered)
        shell.delegate().attachSessionService(*service);

    shell.start();
    embedder.buildInBackground();

    return app.exec();
}
