#include "core/capture/PromptCaptureService.h"
#include "core/capture/ScreenshotAnnotationEnrichment.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/migrations/DataMigrationService.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/TagDisplayNames.h"
#include "platform/UnavailableImageClassifier.h"
#include "platform/opencv/OpenCvPersonDetector.h"
#include "platform/tesseract/TesseractTextRecognizer.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/L10n.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/shell/SelectedTextCapture.h"
#include "core/store/AppModelContainer.h"
#include "core/tags/PosTaggerChain.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TranslationServiceTagTranslator.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/apertium/ApertiumPosTagger.h"
#include "platform/apertium/ApertiumTranslator.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/hunspell/HunspellPosTagger.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/x11/X11FrontmostApplicationProvider.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticCopy.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/KestrumSessionService.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "ui/shell/OverlayRegionCapture.h"
#include "ui/shell/PromptCapturePipeline.h"
#include "ui/shell/ShellWindowActionsAdapter.h"
#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/ShellWindowActions.h"
#include "ui/windows/WindowOrdering.h"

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

    // Tags: CLD2 for the language; Apertium's analysers first, Hunspell where
    // they leave gaps (and alone for German); the translation service for AI forms.
    auto apertiumTagger = std::make_shared<const ApertiumPosTagger>();
    auto hunspellTagger = std::make_shared<const HunspellPosTagger>();
    auto taggers = std::make_shared<PosTaggerChain>();
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
                                    QStringLiteral("it"), QStringLiteral("ru")})
        taggers->setTaggers(language, {apertiumTagger, hunspellTagger});
    taggers->setTaggers(QStringLiteral("de"), {hunspellTagger});
    SmartTagEngine::shared().setBackends({std::make_shared<const Cld2LanguageRecognizer>(), taggers,
                                          std::make_shared<const TranslationServiceTagTranslator>(translation)});

    // X11 backends.
    std::unique_ptr<X11GlobalHotkeyBackend> hotkeyBackend;
    if (x11)
        hotkeyBackend = std::make_unique<X11GlobalHotkeyBackend>();
    HotkeyManager hotkeys(defaults, hotkeyBackend.get());
    L10n::setHotkeyDisplayProvider([&hotkeys] {
        return L10n::HotkeyDisplayStrings{hotkeys.copyPrompt().displayText(), hotkeys.copyTextPhoto().displayText(),
                                          hotkeys.screenCapture().displayText()};
    });
    X11FrontmostApplicationProvider frontmost;
    WorkspaceMonitor workspace(frontmost, QCoreApplication::applicationPid());
    X11SelectionReader selections;
    X11SyntheticCopy syntheticCopy;
    SelectedTextCapture selectedText(workspace, selections, syntheticCopy);

    // Capture: text recognition, person count, no image classifier (none ships).
    auto vision = std::make_shared<const VisionImageAnalysisService>(
        std::make_shared<const TesseractTextRecognizer>(), std::make_shared<const UnavailableImageClassifier>(),
        std::make_shared<const OpenCvPersonDetector>());
    ScreenshotAnnotationService annotations(
        [](const QString& text) { return SmartTagEngine::shared().detectLanguage(text); },
        [](const PromptItem& prompt) { return TagDisplayNames::tags(prompt); });
    ScreenshotAnnotationEnrichment enrichment(annotations, translation);
    PromptCaptureService captures(PromptCaptureService::Dependencies{
        FileStorageManager::shared(), categorizer, SmartTagEngine::shared(), vision, annotations, &enrichment,
        [](auto done) { ScreenCaptureService::shared().startCapture(std::move(done)); }, {}});
    captures.setModelContext(&container->mainContext());
    PromptCapturePipeline pipeline(captures);
    OverlayRegionCapture regionCapture;

    // Windows; the library's first showing starts the background enrichment.
    ShellWindowActions windowHost(&hotkeys);
    windowHost.setModelContext(&container->mainContext());
    WindowOrdering::installObservers();
    QObject::connect(&windowHost.library(), &HUDWindowManager::firstShown, &app, [container, &enrichment] {
        DataMigrationService::shared().enrichTagTranslationsWithAI(*container, [container, &enrichment] {
            enrichment.backfillAnnotations(container->mainContext());
        });
    });
    ShellWindowActionsAdapter windows(windowHost);

    AppDelegate::Services services;
    services.defaults = &defaults;
    services.container = container;
    services.hotkeys = &hotkeys;
    services.workspace = &workspace;
    services.selectedText = &selectedText;
    services.pipeline = &pipeline;
    services.regionCapture = &regionCapture;
    services.windows = &windows;
    services.captureAccessAvailable = [x11, &syntheticCopy] { return x11 && syntheticCopy.isAvailable(); };
    AppDelegate delegate(std::move(services));

    if (registration == KestrumSessionService::Registration::registered)
        delegate.attachSessionService(*service);

    delegate.applicationDidFinishLaunching();
    embedder.prepareInBackground();

    const int result = app.exec();
    L10n::setHotkeyDisplayProvider({});
    return result;
}
