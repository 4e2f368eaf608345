// The capture roads against their bare work, on a library of 10k prompts
// (KESTRUM_BENCH_PROMPTS sets another size) in a real store (temporary data
// and settings folders):
// - text: captureText with the backends the application wires (CLD2,
//   Apertium and Hunspell tags, lexical categories), against writing one
//   text file, inserting one prompt row and proposing its tags; the longest
//   the main thread stays away from its event loop during a capture; and the
//   road's parts one by one;
// - screenshots: captureImage and captureWithScreenshot on rendered 800×300
//   and 1920×1080 screenshots, against text recognition alone on the same
//   images. The engines are loaded before timing, as the running app keeps them.
// Compiled lexicons are kept in bench-cache/ beside the program, so that only
// the first run builds them. With KESTRUM_BENCH_LIBRARY naming a folder, the
// library (store, data folder, XDG folders) lives there and is filled only
// when it holds fewer prompts than asked for; later runs reuse it, as a
// launch finds the library of the day before.
#include "BenchMain.h"
#include "EventTimingApplication.h"
#include "RenderedScreenshot.h"
#include "app/ApplicationTagBackends.h"
#include "core/capture/DuplicateTextFinder.h"
#include "core/capture/PromptCaptureService.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "core/captureindex/IndexedPromptRows.h"
#include "core/captureindex/LibrarySnapshot.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/NLPService.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/FileStorageManager.h"
#include "core/store/StoreReader.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagDisplayNames.h"
#include "platform/UnavailableImageClassifier.h"
#include "platform/apertium/ApertiumTranslator.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"
#include "platform/opencv/OpenCvPersonDetector.h"
#include "platform/tesseract/TesseractTextRecognizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <future>
#include <memory>

using namespace kestrum;
using bench::screenshot;

namespace {

int librarySize()
{
    static const int size = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("KESTRUM_BENCH_PROMPTS", &ok);
        return ok && n > 0 ? n : 10000;
    }();
    return size;
}

// The folder a kept library lives in; empty: a temporary one per run.
QString keptLibraryFolder()
{
    return qEnvironmentVariable("KESTRUM_BENCH_LIBRARY");
}

// Prompt texts as people capture them: a request, a subject and a detail, in
// four languages, different for every index.
QString promptText(int i)
{
    static const QStringList requests{
        QStringLiteral("Write a short email to the team about"),
        QStringLiteral("Summarise the following notes on"),
        QStringLiteral("Explain to a new colleague how we handle"),
        QString::fromUtf8("Составь краткий план встречи по теме"),
        QString::fromUtf8("Schreibe eine freundliche Erinnerung an die Kunden wegen"),
        QString::fromUtf8("Rédige une annonce courte pour le site au sujet de"),
    };
    static const QStringList subjects{
        QStringLiteral("the quarterly budget review"), QStringLiteral("garden design for the city park"),
        QStringLiteral("database migrations and backups"), QStringLiteral("the travel policy for conferences"),
        QStringLiteral("onboarding of new developers"), QStringLiteral("the recipe collection of the canteen"),
        QStringLiteral("customer support response times"), QStringLiteral("the marketing plan for spring"),
    };
    static const QStringList details{
        QStringLiteral("Keep it friendly and under two hundred words."),
        QStringLiteral("Mention the deadline and who to contact with questions."),
        QStringLiteral("Use a numbered list for the steps and add a short example."),
        QStringLiteral("Avoid jargon; the readers are not engineers."),
        QStringLiteral("End with a question that invites feedback from the team."),
    };
    return QStringLiteral("%1 %2 (item %3).\n%4")
        .arg(requests[i % requests.size()], subjects[(i / requests.size()) % subjects.size()])
        .arg(i)
        .arg(details[(i / 7) % details.size()]);
}

SourceApplicationSnapshot editor()
{
    SourceApplicationSnapshot source;
    source.processIdentifier = 4242;
    source.name = QStringLiteral("Text Editor");
    source.bundleIdentifier = QStringLiteral("org.example.editor");
    return source;
}

// The application's services over a store of 10k prompts, built once.
class Library {
public:
    // Made at first use, gone before the application object.
    static Library& instance()
    {
        if (!s_instance)
            s_instance.reset(new Library);
        return *s_instance;
    }
    static void release() { s_instance.reset(); }
    ~Library() { m_bridge.shutdown(); }

    ModelContext& context() { return m_container->mainContext(); }
    QString storePath() const { return m_container->path(); }
    FileStorageManager& files() { return m_files; }
    const VectorCategorizationService& categorizer() const { return m_categorizer; }
    const SmartTagEngine& tags() const { return m_tags; }
    const TesseractTextRecognizer& ocr() const { return *m_ocr; }
    const VisionImageAnalysisService& vision() const { return *m_vision; }
    PromptCaptureService& captures() { return *m_captures; }
    // The library's tag statistics for the bare work, made as the capture
    // index makes them: on a worker with a connection of its own. After a
    // whole-library read on the main thread (the store keeps a copy of it)
    // what the main thread runs is measurably slower (README-capture.md).
    TagLibraryContext libraryContext() const
    {
        const QString path = m_container->path();
        // A thread of its own: a pool task waited for may run on the waiter.
        return std::async(std::launch::async, [path] {
                   std::unique_ptr<StoreReader> reader = StoreReader::open(path);
                   const std::optional<QList<PromptItem>> prompts =
                       reader ? reader->context().fetchAllPrompts() : std::nullopt;
                   return TagLibraryContext::fromPrompts(prompts.value_or(QList<PromptItem>()));
               })
            .get();
    }
    // The image the region selection hands over next.
    void setRegion(const QImage& image) { m_region = image; }

private:
    Library()
        : m_root(keptLibraryFolder().isEmpty() ? m_dir.path() : keptLibraryFolder())
        , m_files(m_root + QStringLiteral("/Data"))
        , m_defaults(m_root + QStringLiteral("/Kestrum.conf"))
        , m_embedder(embedderOptions())
        , m_languages(m_embedder, m_defaults)
        , m_categorizer(m_languages, m_embedder)
        , m_bridge(m_translator)
        , m_translation(m_translator, m_bridge)
        , m_ocr(std::make_shared<const TesseractTextRecognizer>())
        , m_annotations([this](const QString& text) { return m_tags.detectLanguage(text); },
                        [](const PromptItem& prompt) { return TagDisplayNames::tags(prompt); })
    {
        QString error;
        m_container = AppModelContainer::open(m_root + QStringLiteral("/Kestrum/store.sqlite"), &error);
        if (!m_container) {
            std::fprintf(stderr, "store: %s\n", qPrintable(error));
            std::exit(1);
        }
        m_tags.setBackends(applicationTagBackends(m_translation));
        for (const char* language : {"en", "ru", "de", "fr"})
            m_embedder.prepare(QString::fromLatin1(language));

        m_vision = std::make_shared<const VisionImageAnalysisService>(
            m_ocr, std::make_shared<const UnavailableImageClassifier>(), std::make_shared<const OpenCvPersonDetector>());
        m_captures = std::make_unique<PromptCaptureService>(PromptCaptureService::Dependencies{
            m_files, m_categorizer, m_tags, m_vision, m_annotations, nullptr,
            [this](auto done) { done(m_region); }, {}, {}});
        const qsizetype stored = storedPrompts();
        if (stored < librarySize())
            fill(librarySize() - int(stored));
        s_nextText = int(storedPrompts());
        // As at a launch: the capture index comes to a library that exists.
        m_captures->setModelContext(&context());
        m_ocr->recognizeLines(screenshot(0), VisionImageAnalysisService::ocrLanguages()); // loads the engine
        warmUp();
    }

    // One capture before timing: it waits for the capture index's first read
    // of the library, as the first capture after a launch does.
    void warmUp()
    {
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        m_captures->captureText(QStringLiteral("Warm-up capture of the bench"), SourceApplicationSnapshot(),
                                [&](CaptureOutcome) { loop.quit(); });
        loop.exec();
        std::fprintf(stderr, "library of %d prompts; first capture (reads the library off the main thread): %lld ms\n",
                     librarySize(), timer.elapsed());
    }

    static lexical::LexicalEmbedderOptions embedderOptions()
    {
        lexical::LexicalEmbedderOptions options;
        options.cacheDirectory = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-cache/lexicon");
        return options;
    }

    qsizetype storedPrompts()
    {
        Statement count = context().database().prepare("SELECT count(*) FROM prompt_item");
        return count.step() == Statement::Step::Row ? qsizetype(count.integer(0)) : 0;
    }

    // `count` text prompts with their files and tag records, as captures
    // leave them, written in one transaction to save time. The files are
    // written directly (no sync to disk each) and their texts cached, as in
    // a running app.
    void fill(int count)
    {
        static const QStringList vocabulary{"budget", "email", "garden", "database", "travel", "onboarding",
                                            "recipe", "support", "marketing", "review", "plan", "policy"};
        const int first = int(storedPrompts());
        const bool ok = context().transaction([&] {
            for (int i = first; i < first + count; ++i) {
                const QString text = promptText(i);
                const QUuid id = QUuid::createUuid();
                std::optional<QString> path = m_files.textFilePath(id);
                QFile file(*path);
                if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
                    path.reset();
                else
                    m_files.insertCachedText(*path, text);
                QStringList names;
                QList<TagEntity> records;
                for (int t = 0; t < 4; ++t) {
                    names << vocabulary[(i + 3 * t) % vocabulary.size()];
                    records << m_tags.createTagEntity(names.last());
                }
                const PromptItem item(id, NLPService::generateTitle(text), QStringLiteral("writing"),
                                      QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"),
                                      PromptCaptureType::text, names, records, 1, 0, false, false,
                                      QDateTime::currentDateTimeUtc(), path, std::nullopt, std::nullopt,
                                      std::nullopt, {}, 1);
                if (!path || !context().insertPrompt(item))
                    return false;
            }
            return true;
        });
        if (!ok) {
            std::fprintf(stderr, "filling the library failed: %s\n", qPrintable(context().lastError()));
            std::exit(1);
        }
    }

    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<AppModelContainer> m_container;
    FileStorageManager m_files;
    UserDefaults m_defaults;
    lexical::LexicalSentenceEmbedder m_embedder;
    AILanguageSupportService m_languages;
    VectorCategorizationService m_categorizer;
    ApertiumTranslator m_translator;
    TagTranslationBridge m_bridge;
    TranslationService m_translation;
    SmartTagEngine m_tags;
    std::shared_ptr<const TesseractTextRecognizer> m_ocr;
    std::shared_ptr<const VisionImageAnalysisService> m_vision;
    ScreenshotAnnotationService m_annotations;
    std::unique_ptr<PromptCaptureService> m_captures;
    std::optional<QImage> m_region;
    static inline std::unique_ptr<Library> s_instance;

public:
    // Index of the next text no run has stored yet (texts are numbered).
    static inline int s_nextText = 0;
};

// Starts one capture and waits in the event loop for its outcome.
template<typename Start>
CaptureOutcome capture(Start start)
{
    QEventLoop loop;
    std::optional<CaptureOutcome> outcome;
    start([&](CaptureOutcome o) {
        outcome = o;
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    return *outcome;
}

void expectSaved(benchmark::State& state, const CaptureOutcome& outcome)
{
    if (outcome.kind != CaptureOutcome::Kind::saved)
        state.SkipWithError("a capture was not saved");
}

// Texts not in the library yet, so that no capture is a duplicate.
QString freshText()
{
    Library::instance();
    return promptText(Library::s_nextText++);
}

using bench::threadCpuMs;

// How long the main thread stays away from its event loop: a 1 ms timer
// notes the longest gap between two of its ticks (wall clock, so a busy
// machine that takes the processor away adds to it) and the main thread's
// processor time within that gap.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_wall.start();
        m_lastWall = 0;
        m_lastCpu = threadCpuMs();
        m_maxWall = m_maxCpu = 0;
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    double maxWallMs() const { return m_maxWall; }
    double maxCpuMs() const { return m_maxCpu; }

private:
    void tick()
    {
        const double wall = double(m_wall.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        m_maxWall = std::max(m_maxWall, wall - m_lastWall);
        m_maxCpu = std::max(m_maxCpu, cpu - m_lastCpu);
        m_lastWall = wall;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_wall;
    double m_lastWall = 0, m_lastCpu = 0, m_maxWall = 0, m_maxCpu = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// --- Text road ------------------------------------------------------------

// With the argument 1 the main thread is watched (a 1 ms timer and timed
// events, which cost it some processor time themselves); with 0 the road
// runs unwatched, for its processor time.
void BM_TextRoad(benchmark::State& state)
{
    Library& library = Library::instance();
    if (state.range(0) == 0) {
        double mainCpu = 0;
        for (auto _ : state) {
            const QString text = freshText();
            const double before = threadCpuMs();
            expectSaved(state, capture([&](auto done) { library.captures().captureText(text, editor(), done); }));
            mainCpu += threadCpuMs() - before;
        }
        state.counters["main_cpu_per_capture_ms"] = mainCpu / double(state.iterations());
        state.SetLabel(std::to_string(librarySize()) + " prompts, unwatched");
        return;
    }
    auto* app = static_cast<bench::EventTimingApplication*>(QCoreApplication::instance());
    StallProbe probe;
    std::vector<double> wall;
    std::vector<double> cpu;
    // What held the main thread: events and calls of 8 ms or more.
    app->startRecording(8);
    QList<bench::EventTimingApplication::Slow> calls;
    double mainCpu = 0;
    for (auto _ : state) {
        const QString text = freshText();
        app->setMark(int(wall.size()));
        probe.start();
        QElapsedTimer callWall;
        callWall.start();
        const double callCpu = threadCpuMs();
        expectSaved(state, capture([&](auto done) {
            library.captures().captureText(text, editor(), done);
            const double ms = threadCpuMs() - callCpu;
            const double wallMs = double(callWall.nsecsElapsed()) / 1e6;
            if (ms >= 8 || wallMs >= 8)
                calls.append({"captureText call", 0, wallMs, ms, int(wall.size())});
        }));
        probe.stop();
        mainCpu += threadCpuMs() - callCpu;
        wall.push_back(probe.maxWallMs());
        cpu.push_back(probe.maxCpuMs());
    }
    QList<bench::EventTimingApplication::Slow> slow = app->stopRecording();
    slow.append(calls);
    std::sort(slow.begin(), slow.end(), [](const auto& a, const auto& b) { return a.cpuMs > b.cpuMs; });
    for (qsizetype i = 0; i < std::min<qsizetype>(slow.size(), 8); ++i)
        std::fprintf(stderr, "main thread: capture %d (worst gap %.1f ms wall, %.1f ms CPU): %s, event %d: %.1f ms wall, "
                             "%.1f ms CPU\n",
                     slow[i].mark, wall[size_t(slow[i].mark)], cpu[size_t(slow[i].mark)], slow[i].receiver.c_str(),
                     slow[i].type, slow[i].wallMs, slow[i].cpuMs);
    const auto worst = std::max_element(cpu.begin(), cpu.end());
    std::fprintf(stderr, "main thread: most processor time in one gap: capture %d, %.1f ms (gap %.1f ms wall)\n",
                 int(worst - cpu.begin()), *worst, wall[size_t(worst - cpu.begin())]);
    // All the main thread did from the call to the outcome, per capture.
    state.counters["main_cpu_per_capture_ms"] = mainCpu / double(wall.size());
    state.counters["stall_max_ms"] = *std::max_element(wall.begin(), wall.end());
    state.counters["stall_p50_ms"] = median(wall);
    state.counters["stall_cpu_max_ms"] = *std::max_element(cpu.begin(), cpu.end());
    // The first capture after the launch read apart from the others.
    state.counters["stall_cpu_first_ms"] = cpu.front();
    state.counters["stall_cpu_max_later_ms"] = *std::max_element(cpu.begin() + 1, cpu.end());
    state.SetLabel(std::to_string(librarySize()) + " prompts");
}
BENCHMARK(BM_TextRoad)
    ->Arg(1) // first: its first capture is the first after the launch read
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(100);

// The work the road cannot avoid, one step after the other on one thread:
// the text file, the prompt row with 4 tag rows, and the tag proposal.
void BM_TextBareWork(benchmark::State& state)
{
    Library& library = Library::instance();
    const TagLibraryContext context = library.libraryContext();
    for (auto _ : state) {
        const QString text = freshText();
        const QUuid id = QUuid::createUuid();
        const std::optional<QString> path = library.files().saveText(text, id);
        const QStringList tags = library.tags().analyzeTags(text, context);
        QList<TagEntity> records;
        for (const QString& tag : tags)
            records << library.tags().createTagEntity(tag);
        const PromptItem item(id, QStringLiteral("Write a short email"), QStringLiteral("writing"),
                              QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"),
                              PromptCaptureType::text, tags, records, 1, 0, false, false,
                              QDateTime::currentDateTimeUtc(), path, std::nullopt, std::nullopt, std::nullopt, {},
                              1);
        if (!path || !library.context().insertPrompt(item))
            state.SkipWithError("the bare insert failed");
    }
    state.SetLabel("text file, prompt row with its tag rows, tags");
}
BENCHMARK(BM_TextBareWork)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(100);

// The capture index's full read of the library (at launch, or after another
// connection wrote), on its worker thread: with no folded texts kept (every
// text file read, from the page cache when it holds them), and with those
// of the read before (only each file's stamp looked at).
void BM_TextPart_IndexRebuild(benchmark::State& state)
{
    Library& library = Library::instance();
    const bool kept = state.range(0) != 0;
    FoldedTextCache cache;
    if (kept)
        LibrarySnapshot::read(library.storePath(), QStringLiteral("en"), library.files(), false, cache);
    qsizetype filesRead = 0;
    for (auto _ : state) {
        if (!kept)
            cache = FoldedTextCache();
        const LibrarySnapshot snapshot =
            LibrarySnapshot::read(library.storePath(), QStringLiteral("en"), library.files(), false, cache);
        if (!snapshot.complete)
            state.SkipWithError("the library could not be read");
        filesRead = snapshot.filesRead;
    }
    state.counters["files_read"] = double(filesRead);
    state.SetLabel(kept ? "folded texts kept from the read before" : "every text file read");
}
BENCHMARK(BM_TextPart_IndexRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The part of that read that comes from the store: the narrow rows of every
// prompt with its tag records' names, in one read transaction.
void BM_TextPart_IndexRows(benchmark::State& state)
{
    Library& library = Library::instance();
    qsizetype prompts = 0;
    for (auto _ : state) {
        std::unique_ptr<StoreReader> reader = StoreReader::open(library.storePath());
        const std::optional<QList<IndexedPromptRows::Row>> rows =
            reader ? IndexedPromptRows::readAll(reader->database()) : std::nullopt;
        if (!rows)
            state.SkipWithError("the library could not be read");
        prompts = rows ? rows->size() : 0;
    }
    state.counters["prompts"] = double(prompts);
}
BENCHMARK(BM_TextPart_IndexRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The bare work: the text file and the prompt row with the same fields.
void BM_TextBareInsert(benchmark::State& state)
{
    Library& library = Library::instance();
    const bool withTagRows = state.range(0) != 0;
    const QStringList tags{"budget", "email", "review", "plan"};
    for (auto _ : state) {
        const QString text = freshText();
        const QUuid id = QUuid::createUuid();
        const std::optional<QString> path = library.files().saveText(text, id);
        QList<TagEntity> records;
        if (withTagRows)
            for (const QString& tag : tags)
                records << library.tags().createTagEntity(tag);
        const PromptItem item(id, QStringLiteral("Write a short email"), QStringLiteral("writing"),
                              QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"),
                              PromptCaptureType::text, tags, records, 1, 0, false, false,
                              QDateTime::currentDateTimeUtc(), path, std::nullopt, std::nullopt, std::nullopt, {},
                              1);
        if (!path || !library.context().insertPrompt(item))
            state.SkipWithError("the bare insert failed");
    }
    state.SetLabel(withTagRows ? "prompt row, 4 tag rows, text file" : "prompt row, text file");
}
BENCHMARK(BM_TextBareInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// The road's parts, each as the service runs it.
void BM_TextPart_LibraryContext(benchmark::State& state)
{
    Library& library = Library::instance();
    for (auto _ : state) {
        const std::optional<QList<PromptItem>> prompts = library.context().fetchAllPrompts();
        benchmark::DoNotOptimize(TagLibraryContext::fromPrompts(prompts.value_or(QList<PromptItem>())));
    }
}
BENCHMARK(BM_TextPart_LibraryContext)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_TextPart_TitleAndCategory(benchmark::State& state)
{
    Library& library = Library::instance();
    int i = 0;
    for (auto _ : state) {
        const QString text = promptText(i++);
        benchmark::DoNotOptimize(library.categorizer().categorize(text));
        benchmark::DoNotOptimize(NLPService::generateTitle(text));
    }
}
BENCHMARK(BM_TextPart_TitleAndCategory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

void BM_TextPart_Tags(benchmark::State& state)
{
    Library& library = Library::instance();
    const TagLibraryContext context = library.libraryContext();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(library.tags().analyzeTags(promptText(i++), context));
}
BENCHMARK(BM_TextPart_Tags)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The duplicate test of a new text as the service runs it: every text
// prompt's text from the file store's cache (warm, as in a running app),
// folded texts kept from the previous test.
void BM_TextPart_DuplicateScan(benchmark::State& state)
{
    Library& library = Library::instance();
    DuplicateTextFinder finder(library.files());
    for (auto _ : state) {
        const std::optional<QList<PromptItem>> prompts = library.context().fetchAllPrompts();
        benchmark::DoNotOptimize(finder.find(prompts.value_or(QList<PromptItem>()), freshText()));
    }
}
BENCHMARK(BM_TextPart_DuplicateScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// --- Screenshot road ------------------------------------------------------

void BM_ScreenshotBareOcr(benchmark::State& state)
{
    Library& library = Library::instance();
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(library.ocr().recognizeLines(image, VisionImageAnalysisService::ocrLanguages()));
    state.SetLabel(bench::sizeLabel(image));
}
BENCHMARK(BM_ScreenshotBareOcr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ScreenshotRoad_Image(benchmark::State& state)
{
    Library& library = Library::instance();
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    for (auto _ : state)
        expectSaved(state, capture([&](auto done) { library.captures().captureImage(image, editor(), done); }));
    state.SetLabel(bench::sizeLabel(image));
}
BENCHMARK(BM_ScreenshotRoad_Image)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The image analysis as the road runs it: on a pool thread, text recognition
// beside the classifier and the person detector.
void BM_ScreenshotPart_Analysis(benchmark::State& state)
{
    Library& library = Library::instance();
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(library.vision().analyzeAsync(image).result());
    state.SetLabel(bench::sizeLabel(image));
}
BENCHMARK(BM_ScreenshotPart_Analysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What the screenshot road does with the recognised text, part by part.
void BM_ScreenshotPart_RecognisedText(benchmark::State& state)
{
    Library& library = Library::instance();
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    const QString ocr =
        library.ocr().recognizeLines(image, VisionImageAnalysisService::ocrLanguages()).join(QChar(u'\n'));
    const TagLibraryContext context = library.libraryContext();
    const int part = static_cast<int>(state.range(1));
    for (auto _ : state) {
        switch (part) {
        case 0: benchmark::DoNotOptimize(ScreenshotContentAnalyzer::analyze(ocr)); break;
        case 1: benchmark::DoNotOptimize(library.categorizer().categorize(ocr)); break;
        case 2: benchmark::DoNotOptimize(NLPService::generateTitle(ocr)); break;
        default: benchmark::DoNotOptimize(library.tags().analyzeTags(ocr, context)); break;
        }
    }
    static const char* const names[] = {"scene", "category", "title", "tags"};
    state.SetLabel(bench::sizeLabel(image) + " " + names[part] + ", " + std::to_string(ocr.size()) + " chars");
}
BENCHMARK(BM_ScreenshotPart_RecognisedText)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A text with a region; the region selection hands the image over at once.
void BM_ScreenshotRoad_TextWithRegion(benchmark::State& state)
{
    Library& library = Library::instance();
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    library.setRegion(image);
    for (auto _ : state) {
        const QString text = freshText();
        expectSaved(state, capture([&](auto done) { library.captures().captureWithScreenshot(text, editor(), done); }));
    }
    state.SetLabel(bench::sizeLabel(image));
}
BENCHMARK(BM_ScreenshotRoad_TextWithRegion)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    // Nothing of the user's own data or settings is read or written.
    QTemporaryDir xdg;
    const QString xdgRoot = keptLibraryFolder().isEmpty() ? xdg.path() : keptLibraryFolder() + QStringLiteral("/xdg");
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = xdgRoot + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    }
    bench::EventTimingApplication app(argc, argv);
    const int result = bench::runBenchmarks(argc, argv);
    Library::release();
    return result;
}
