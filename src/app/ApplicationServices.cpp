#include "ApplicationServices.h"

#include "ApplicationTagBackends.h"
#include "ApplicationVision.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/backup/BackupManager.h"
#include "core/backup/RestoredScreenshotAnalysis.h"
#include "core/capture/PromptCaptureService.h"
#include "core/capture/ScreenshotAnnotationEnrichment.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "core/hotkeys/HotkeyManager.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/NLPService.h"
#include "core/language/SemanticSearchService.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/migrations/DataMigrationService.h"
#include "core/store/AppModelContainer.h"
#include "core/store/DataLocations.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagDisplayNames.h"
#include "platform/HeapTrim.h"
#include "platform/apertium/ApertiumTranslator.h"
#include "platform/archive/LibzipEngine.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/hunspell/HunspellCompoundWords.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/vision/MappedCode.h"
#include "platform/vision/VisionModule.h"
#include "platform/x11/X11ComposeWarmUp.h"
#include "platform/x11/X11FrontmostApplicationProvider.h"
#include "platform/x11/X11GlobalHotkeyBackend.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticCopy.h"
#include "platform/x11/X11TrayHostMonitor.h"
#include "platform/x11/X11WindowImagePrefetch.h"
#include "platform/xdg/DesktopEntryIndex.h"
#include "ui/capture/CaptureOverlayWindow.h"
#include "ui/capture/ScreenCaptureService.h"
#include "ui/editor/QuickLookManager.h"
#include "ui/editor/SourceIconResolver.h"
#include "ui/librarywindow/LibraryContentView.h"
#include "ui/librarywindow/LibraryWindowContent.h"
#include "ui/shell/AppDelegate.h"
#include "ui/shell/ShellComposition.h"
#include "ui/theme/FontWarmUp.h"
#include "ui/viewer/PhotoViewerManager.h"
#include "ui/viewer/PhotoViewerView.h"
#include "ui/viewer/PhotoViewerWindow.h"
#include "ui/windows/BackingStoreWarmup.h"
#include "ui/windows/HUDWindowManager.h"
#include "ui/windows/ShellWindowActions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

namespace kestrum {

Q_LOGGING_CATEGORY(lcX11, "kestrum.x11", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLanguage, "kestrum.language", QtWarningMsg)

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Once the analysers have let go of their data (half a minute after the
// last capture), the pages their libraries read during the captures (code,
// CLD2's tables) are only what the files hold: they leave the process too,
// as the vision module's do, and come back from the page cache when used.
void trimAfterCaptures()
{
    HeapTrim::trim();
    static const char* const kLanguageLibraries[] = {"libcld2.so",   "liblttoolbox.so", "libhunspell-",
                                                     "libstemmer.so", "libicuuc.so",     "libicui18n.so"};
    QSet<QString> libraries;
    for (const QString& path : MappedCode::files()) {
        const QString name = path.section(QLatin1Char('/'), -1);
        for (const char* prefix : kLanguageLibraries) {
            if (name.startsWith(QLatin1String(prefix)))
                libraries.insert(path);
        }
    }
    MappedCode::dropReadOnly(libraries);
}

// How long after a search keystroke the background translations wait.
constexpr qint64 kTranslationHoldWhileTypingMs = 2000;

// When the icon theme is read after the start. The launch's own deferred
// turns (the toast of refused hot keys, the accessibility bridge's
// connection) are posted events that the event loop runs back to back; a
// read queued among them held input and window pings for their sum.
constexpr int kThemeReadDelayMs = 1000;
// The interface's fonts load after that, one per turn.
constexpr int kFontWarmUpDelayMs = 2000;

// Tag and annotation translations are background work: the translator's
// programs (a dozen processes a text) run below the window's thread.
TagTranslationBridge::Options backgroundTranslations()
{
    TagTranslationBridge::Options options;
    options.workerNiceness = 10;
    return options;
}

} // namespace

// Members are built in this order and destroyed in the reverse one: every
// object outlives those that hold a reference to it.
struct ApplicationServices::Private {
    Private(UserDefaults& defaults, AppModelContainer& container)
        : languages(embedder, defaults)
        , categorizer(languages, embedder, &compounds)
        , semanticSearch(languages, embedder, recognizer)
        , bridge(translator, backgroundTranslations())
        , translation(translator, bridge)
        , hotkeyBackend(x11 ? std::make_unique<X11GlobalHotkeyBackend>() : nullptr)
        , trayHosts(x11 ? std::make_unique<X11TrayHostMonitor>() : nullptr)
        // Text recognition and the person count come from their module; no
        // image classifier ships.
        , vision(applicationVisionService(VisionModule::shared()))
        , annotations([](const QString& text) { return SmartTagEngine::shared().detectLanguage(text); },
                      [](const PromptItem& prompt) { return TagDisplayNames::tags(prompt); })
        , enrichment(annotations, translation)
        , captures(PromptCaptureService::Dependencies{
              FileStorageManager::shared(),
              categorizer,
              SmartTagEngine::shared(),
              vision,
              annotations,
              &enrichment,
              [](auto done) { ScreenCaptureService::shared().startCapture(std::move(done)); },
              {},
              &trimAfterCaptures})
        , shell(ShellComposition::Backends{defaults,
                                           container,
                                           captures,
                                           hotkeyBackend.get(),
                                           frontmost,
                                           selections,
                                           syntheticCopy,
                                           QCoreApplication::applicationPid(),
                                           [this] { return x11 && syntheticCopy.isAvailable(); },
                                           {},
                                           trayHosts.get(),
                                           &frontmostOffMain})
    { }

    const bool x11 = onX11();
    lexical::LexicalSentenceEmbedder embedder{lexical::LexicalEmbedderOptions{}};
    AILanguageSupportService languages;
    HunspellCompoundWords compounds;
    VectorCategorizationService categorizer;
    Cld2LanguageRecognizer recognizer;
    SemanticSearchService semanticSearch;
    ApertiumTranslator translator;
    TagTranslationBridge bridge;
    TranslationService translation;
    std::unique_ptr<X11GlobalHotkeyBackend> hotkeyBackend;
    std::unique_ptr<X11TrayHostMonitor> trayHosts;
    X11WindowImagePrefetch imagePrefetch;
    X11FrontmostApplicationProvider frontmost;
    X11FrontmostApplicationProvider frontmostOffMain{X11FrontmostApplicationProvider::Connection::own};
    X11SelectionReader selections;
    X11SyntheticCopy syntheticCopy;
    std::shared_ptr<const VisionImageAnalysisService> vision;
    ScreenshotAnnotationService annotations;
    ScreenshotAnnotationEnrichment enrichment;
    PromptCaptureService captures;
    ShellComposition shell;
    std::unique_ptr<QuickLookManager> quickLook;
    FontWarmUp fonts;
    X11ComposeWarmUp compose;
};

ApplicationServices::ApplicationServices(UserDefaults& defaults, AppModelContainer& container, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(defaults, container))
{
    CategoryIconManager::shared().setCategoryInference(
        [categorizer = &d->categorizer](const QString& foldedName) { return categorizer->categorize(foldedName); });
    CategoryIconManager::shared().setInferenceOffMainThread(true);
    SmartTagEngine::shared().setBackends(applicationTagBackends(d->translation));
    if (d->x11)
        BackingStoreWarmup::setPrefetch(&d->imagePrefetch);
    qCInfo(lcX11) << "X11 session:" << d->x11 << "- global hot keys:" << (d->hotkeyBackend != nullptr);
    connect(&d->shell.hotkeys(), &HotkeyManager::registrationFailed, this,
            [](HotkeyAction action, const HotkeySpec& spec) {
                qCWarning(lcX11) << "hot key refused:" << caseName(action) << spec.displayText();
            });

    d->shell.windows().setLanguageSupport(&d->languages);

    // Backups: ZIP archives in-process.
    BackupManager::installShared(std::make_unique<BackupManager>(BackupManager::Services{
        &container, &FileStorageManager::shared(), std::make_shared<const LibzipEngine>(), &defaults,
        [](const QString& name) { return SmartTagEngine::shared().createTagEntity(name); },
        DataLocations::root() + QStringLiteral("/Backups")}));

    // A backup keeps no recognised text, descriptions or tag translations:
    // after a restore they are made again, as after a capture, in the background.
    connect(BackupManager::shared(), &BackupManager::restored, this, [this, &container] {
        // The analysis below writes for a while: the restored rows show
        // without waiting for a read it does not overtake.
        if (LibraryRowsSource* rows = d->shell.windows().libraryRows())
            rows->rows().showNextRead();
        auto annotations = std::make_shared<const ScreenshotAnnotationService>(d->annotations);
        RestoredScreenshotAnalysis::Services services{
            [vision = d->vision](const QImage& image) { return vision->analyze(image); }, annotations.get()};
        thenLater(QtConcurrent::run(backgroundPool(),
                                    [path = container.path(), services, annotations, cancelled = m_cancelled] {
                                        QString error;
                                        std::unique_ptr<Database> db = AppModelContainer::openConnection(path, &error);
                                        if (!db)
                                            return QList<QUuid>();
                                        return RestoredScreenshotAnalysis::run(
                                            *db, FileStorageManager::shared(), services,
                                            [cancelled] { return cancelled->load(); });
                                    }),
                  this, [this, &container](const QList<QUuid>& changed) {
                      if (m_shutDown)
                          return;
                      if (!changed.isEmpty())
                          container.announceWrite();
                      for (const QUuid& id : changed)
                          d->enrichment.enrichAnnotation(id, container.mainContext());
                      DataMigrationService::shared().enrichTagTranslationsWithAI(container);
                  });
    });

    // A card opens the quick-look window; its photo opens the viewer.
    QuickLookServices quickLook;
    quickLook.store = &container;
    quickLook.files = &FileStorageManager::shared();
    quickLook.defaults = &defaults;
    quickLook.libraryRows = d->shell.windows().libraryRows();
    quickLook.save.generateTitle = [](const QString& text) { return NLPService::generateTitle(text); };
    quickLook.save.keywordCategory = [categorizer = &d->categorizer](const QString& folded) {
        return categorizer->bestKeywordCategory(folded);
    };
    quickLook.save.semanticCategory = [categorizer = &d->categorizer](const QString& folded) {
        return categorizer->bestSemanticCategory(folded);
    };
    quickLook.save.detectLanguage = [](const QString& text) { return SmartTagEngine::shared().detectLanguage(text); };
    quickLook.save.rankCandidates = [](const QString& text, const QString& language) {
        return SmartTagEngine::shared().rankCandidates(text, language);
    };
    quickLook.save.createTagEntity = [](const QString& name) { return SmartTagEngine::shared().createTagEntity(name); };
    quickLook.translator = &d->translator;
    quickLook.recognizer = &d->recognizer;
    quickLook.categorize = [categorizer = &d->categorizer](const QString& folded) -> std::optional<QString> {
        if (auto key = categorizer->bestKeywordCategory(folded))
            return key;
        return categorizer->bestSemanticCategory(folded);
    };
    d->quickLook = std::make_unique<QuickLookManager>(std::move(quickLook));
    connect(d->quickLook.get(), &QuickLookManager::openPhotoRequested, this,
            [](const QUuid& id) { PhotoViewerManager::shared().show(id); });

    // Source icons: the desktop entry of a stored application id, matched
    // among the indexed entries (the id never becomes a path).
    SourceIconResolver::setEntryIconLookup(
        [index = std::make_shared<DesktopEntryIndex>()](const QString& id) -> std::optional<QString> {
            if (const std::optional<DesktopEntry> entry = index->findById(id))
                return entry->icon;
            return std::nullopt;
        });

    // The library window's content, made with the window on first showing.
    d->shell.windows().library().setContentFactory([this, &container, &defaults]() -> QWidget* {
        LibraryContentView* view = LibraryWindowContent::make(
            LibraryWindowModel::Dependencies{
                container, FileStorageManager::shared(), defaults, LibraryToolbarState::shared(), nullptr,
                [search = &d->semanticSearch](const QString& query, QList<SemanticSearchItem> items,
                                              SemanticSearchCancel cancel) {
                    return search->searchAsync(query, std::move(items), std::move(cancel));
                },
                d->shell.windows().libraryRows()},
            &d->shell.windows());
        connect(view, &LibraryContentView::openPromptRequested, d->quickLook.get(), &QuickLookManager::show);
        return view;
    });

    // The enrichment's translations start a dozen programs a batch; while the
    // user types a search they wait, so that the keystrokes keep the
    // processor and the memory to themselves.
    connect(&LibraryToolbarState::shared(), &LibraryToolbarState::searchTextChanged, this,
            [this] { d->bridge.holdFor(kTranslationHoldWhileTypingMs); });

    // The backfill writes over connections of its own; the views hear of it.
    connect(&d->enrichment, &ScreenshotAnnotationEnrichment::promptsChanged, &container,
            &AppModelContainer::announceWrite);

    // The library's first showing starts the background enrichment.
    connect(&d->shell.windows().library(), &HUDWindowManager::firstShown, this, [this, &container] {
        DataMigrationService::shared().enrichTagTranslationsWithAI(
            container, [self = QPointer<ApplicationServices>(this), &container] {
                if (self && !self->m_shutDown)
                    self->d->enrichment.backfillAnnotations(container.mainContext());
            });
    });
    // The recognition module and the engine of the interface language's
    // script load while the user picks a region, not at launch: most runs
    // take no screenshot, and unused they would only hold memory.
    connect(&ScreenCaptureService::shared(), &ScreenCaptureService::captureStarted, this,
            [this] { backgroundPool()->start([vision = d->vision] { vision->preloadRecognition(); }); });
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ApplicationServices::shutdown);
}

ApplicationServices::~ApplicationServices()
{
    shutdown();
}

ShellComposition& ApplicationServices::shell()
{
    return d->shell;
}

void ApplicationServices::attachSessionService(KestrumSessionService& service)
{
    d->shell.delegate().attachSessionService(service);
}

void ApplicationServices::start()
{
    d->shell.start();
    if (lcX11().isInfoEnabled()) {
        for (HotkeyAction action : allHotkeyActions())
            qCInfo(lcX11) << "hot key" << caseName(action) << d->shell.hotkeys().spec(action).displayText()
                          << (d->shell.hotkeys().isRegistered(action) ? "registered" : "not registered");
    }
    qCInfo(lcX11) << "synthetic copy available:" << d->syntheticCopy.isAvailable();
    qCInfo(lcLanguage) << "building the sentence embedder in the background";
    d->embedder.buildInBackground();
    // In a turn of its own once the launch's turns are done.
    QTimer::singleShot(kThemeReadDelayMs, this, [] { SourceIconResolver::prepareTheme(); });
    d->fonts.start(kFontWarmUpDelayMs);
    // The compose table is read once a text field has the focus.
    d->compose.start();
}

void ApplicationServices::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_cancelled->store(true);
    BackingStoreWarmup::setPrefetch(nullptr);
    // Waiting translations are answered with nothing, so the tag engine's
    // tasks that wait on them end.
    d->bridge.shutdown();
    // New tag work sees no backends; work already started still holds the old
    // ones and finishes while the objects they refer to are alive.
    SmartTagEngine::shared().setBackends({});
    SmartTagEngine::shared().waitForDone();
    CategoryIconManager::shared().setCategoryInference({});
    BackupManager::installShared(nullptr);
    // Work already running on the application's pools may still use these
    // services (an icon's category inferred with the embedder): it ends
    // before they go.
    waitForApplicationWork();
}

} // namespace kestrum
