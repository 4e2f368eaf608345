// The screenshot road from the end of the drag to the stored prompt, for the
// first screenshot of a process and for later ones, beside bare text
// recognition of the same image; and the resident memory after one text
// capture, after one screenshot and a minute later, with what holds it then.
// Usage: bench_screenshot_first [--size 800x300|1920x1080] [--no-wait] [--no-preload] [--rounds N]
// One process per size, so that "first" is really the first. The image
// analysis is the application's own (the vision module, loaded on demand,
// with the engine of the interface language's script preloaded in the
// background unless --no-preload); tags come from the application's
// analysers. No sentence embedder is loaded (categories by keywords), so the
// memory figures leave out its lexicons.
#include "RenderedScreenshot.h"
#include "app/ApplicationTagBackends.h"
#include "app/ApplicationVision.h"
#include "core/async/BackgroundPool.h"
#include "core/capture/PromptCaptureService.h"
#include "core/capture/ScreenshotAnnotationService.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/TagTranslationBridge.h"
#include "core/language/TranslationService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagDisplayNames.h"
#include "platform/NoSentenceEmbedder.h"
#include "platform/apertium/ApertiumTranslator.h"
#include "platform/vision/VisionModule.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace kestrum;

namespace {

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Resident memory by what holds it: each mapped file, the heap, anonymous
// mappings (thread heaps, large allocations, stacks); the largest first.
void printResidentByMapping(int count)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, qint64> kilobytes;
    QByteArray current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':'))
            current = fields.size() > 5 ? fields[5] : QByteArray("[anonymous]");
        else if (fields.size() >= 2 && fields[0] == "Rss:")
            kilobytes[current] += fields[1].toLongLong();
    }
    QList<std::pair<qint64, QByteArray>> sorted;
    qint64 files = 0;
    qint64 anonymous = 0;
    for (auto it = kilobytes.cbegin(); it != kilobytes.cend(); ++it) {
        sorted.append({it.value(), it.key()});
        (it.key().startsWith('/') ? files : anonymous) += it.value();
    }
    std::printf("  %6.1f MB  mapped files (code and data of the libraries, tessdata)\n", double(files) / 1024.0);
    std::printf("  %6.1f MB  heap, anonymous mappings and stacks\n", double(anonymous) / 1024.0);
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(count, sorted.size()); ++i)
        std::printf("  %6.1f MB  %s\n", double(sorted[i].first) / 1024.0, sorted[i].second.constData());
}

double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

template<typename Work>
Timing timed(Work work)
{
    QElapsedTimer wall;
    const double cpu = cpuSeconds();
    wall.start();
    work();
    return {double(wall.nsecsElapsed()) / 1e6, (cpuSeconds() - cpu) * 1000.0};
}

double medianWall(std::vector<Timing> timings)
{
    std::sort(timings.begin(), timings.end(), [](const Timing& a, const Timing& b) { return a.wallMs < b.wallMs; });
    const std::size_t n = timings.size();
    return n % 2 == 1 ? timings[n / 2].wallMs : (timings[n / 2 - 1].wallMs + timings[n / 2].wallMs) / 2.0;
}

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

SourceApplicationSnapshot editor()
{
    SourceApplicationSnapshot source;
    source.processIdentifier = 4242;
    source.name = QStringLiteral("Text Editor");
    return source;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSize size(1920, 1080);
    bool wait = true;
    bool preload = true;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            const QStringList sides = args[++i].split(QLatin1Char('x'));
            size = QSize(sides.value(0).toInt(), sides.value(1).toInt());
        } else if (args[i] == QLatin1String("--no-wait")) {
            wait = false;
        } else if (args[i] == QLatin1String("--no-preload")) {
            preload = false;
        } else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = args[++i].toInt();
        } else {
            std::fprintf(stderr, "usage: %s [--size WxH] [--no-wait] [--no-preload] [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    if (size.isEmpty() || rounds < 1)
        return 2;

    QTemporaryDir dir;
    FileStorageManager files(dir.filePath(QStringLiteral("Data")));
    UserDefaults defaults(dir.filePath(QStringLiteral("Kestrum.conf")));
    NoSentenceEmbedder embedder;
    AILanguageSupportService languages(embedder, defaults);
    VectorCategorizationService categorizer(languages, embedder);
    ApertiumTranslator translator;
    TagTranslationBridge bridge(translator);
    TranslationService translation(translator, bridge);
    SmartTagEngine tags;
    tags.setBackends(applicationTagBackends(translation));
    ScreenshotAnnotationService annotations([&](const QString& text) { return tags.detectLanguage(text); },
                                            [](const PromptItem& prompt) { return TagDisplayNames::tags(prompt); });
    QString error;
    const auto container = AppModelContainer::open(dir.filePath(QStringLiteral("Kestrum/store.sqlite")), &error);
    if (!container) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return 1;
    }
    const VisionModule module(QStringLiteral(KESTRUM_VISION_MODULE));
    const std::shared_ptr<const VisionImageAnalysisService> vision = applicationVisionService(module);
    std::optional<QImage> region;
    PromptCaptureService captures(PromptCaptureService::Dependencies{
        files, categorizer, tags, vision, annotations, nullptr, [&](auto done) { done(region); }, {}, {}});
    captures.setModelContext(&container->mainContext());

    QImage image = bench::renderScreenshot(size);
    std::printf("size %dx%d\n", size.width(), size.height());
    std::printf("resident at start: %.0f MB\n", residentMB());

    const Timing text = timed([&] {
        capture([&](auto done) {
            captures.captureText(QStringLiteral("Draft a polite reminder about the quarterly budget review."), editor(),
                                 done);
        });
    });
    std::printf("text capture: %.0f ms (%.0f ms CPU); resident after it: %.0f MB\n", text.wallMs, text.cpuMs,
                residentMB());

    if (preload) {
        // As the application does after start-up; a user takes a while to
        // reach for the first screenshot.
        backgroundPool()->start([vision] { vision->preloadRecognition(); });
        backgroundPool()->waitForDone();
        std::printf("resident after the preload: %.0f MB\n", residentMB());
    }

    Timing first;
    CaptureOutcome outcome;
    first = timed([&] { outcome = capture([&](auto done) { captures.captureImage(image, editor(), done); }); });
    std::printf("first screenshot: %.0f ms (%.0f ms CPU), %s; resident after it: %.0f MB\n", first.wallMs,
                first.cpuMs, outcome.kind == CaptureOutcome::Kind::saved ? "saved" : "NOT SAVED", residentMB());
    // Later screenshots and bare readings take turns; a single pair moves
    // with the machine's load, so the ratio is of the medians.
    std::vector<Timing> laters;
    std::vector<Timing> bares;
    for (int round = 0; round < rounds; ++round) {
        const Timing later =
            timed([&] { outcome = capture([&](auto done) { captures.captureImage(image, editor(), done); }); });
        std::printf("later screenshot: %.0f ms (%.0f ms CPU), %s\n", later.wallMs, later.cpuMs,
                    outcome.kind == CaptureOutcome::Kind::saved ? "saved" : "NOT SAVED");
        const Timing bare = timed([&] { vision->readText(image); });
        std::printf("bare recognition: %.0f ms (%.0f ms CPU)\n", bare.wallMs, bare.cpuMs);
        laters.push_back(later);
        bares.push_back(bare);
    }
    const double laterMs = medianWall(laters);
    const double bareMs = medianWall(bares);
    std::printf("median of %d: later %.0f ms, bare %.0f ms; later/bare %.2f\n", rounds, laterMs, bareMs,
                laterMs / bareMs);
    std::printf("resident after the screenshots: %.0f MB\n", residentMB());
    // The application holds no screenshot once it is stored.
    image = QImage();
    if (wait) {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 65000) {
            app.processEvents(QEventLoop::AllEvents, 100);
            QThread::msleep(100);
        }
        std::printf("resident 65 s later: %.0f MB, of which:\n", residentMB());
        printResidentByMapping(12);
    }
    bridge.shutdown();
    return 0;
}
