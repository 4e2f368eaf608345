// Text recognition time on rendered screenshots (800x300 and 1920x1080),
// next to the other two image requests and the scene analysis of the text.
// The engine is loaded before timing: the app keeps it alive between captures.
#include "BenchMain.h"
#include "RenderedScreenshot.h"
#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "platform/UnavailableImageClassifier.h"
#include "platform/opencv/OpenCvPersonDetector.h"
#include "platform/tesseract/TesseractTextRecognizer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace kestrum;
using bench::screenshot;

namespace {

// One instance for the whole run, shared by three of the benchmarks. It lives until the program
// exits, which the non-owning pointer in BM_ImageAnalysis relies on.
const TesseractTextRecognizer& recognizer()
{
    static const TesseractTextRecognizer instance;
    return instance;
}

void BM_Ocr(benchmark::State& state)
{
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    const QStringList& languages = VisionImageAnalysisService::ocrLanguages();
    recognizer().recognizeLines(image, languages); // loads the engine
    // Holds the count of the last iteration, so the counter reports lines per image and not a sum
    // over the iterations.
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList read = recognizer().recognizeLines(image, languages);
        lines = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetLabel(bench::sizeLabel(image));
}
// Wall-clock time also covers work done on other threads, which the CPU time of the main thread
// would miss. The count is fixed at five instead of being chosen by the library.
BENCHMARK(BM_Ocr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PersonDetection(benchmark::State& state)
{
    static const OpenCvPersonDetector detector;
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.countPersons(image));
    state.SetLabel(bench::sizeLabel(image));
}
BENCHMARK(BM_PersonDetection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The three requests together, as a capture runs them.
void BM_ImageAnalysis(benchmark::State& state)
{
    // The empty deleter keeps the shared pointer from deleting the static recognizer when the
    // service goes away.
    const VisionImageAnalysisService service(
        std::shared_ptr<const TextRecognizer>(&recognizer(), [](const TextRecognizer*) {}),
        std::make_shared<UnavailableImageClassifier>(), std::make_shared<OpenCvPersonDetector>());
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    // One untimed call, so that work done only on first use stays out of the five timed ones.
    service.analyze(image);
    for (auto _ : state)
        benchmark::DoNotOptimize(service.analyze(image));
    state.SetLabel(bench::sizeLabel(image));
}
BENCHMARK(BM_ImageAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The input is what recognition reads from screenshot 1, joined with newlines. That runs once
// before the loop, so only the analysis is timed.
void BM_SceneAnalysis(benchmark::State& state)
{
    const QString text = recognizer()
                             .recognizeLines(screenshot(1), VisionImageAnalysisService::ocrLanguages())
                             .join(QChar(u'\n'));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenshotContentAnalyzer::analyze(text));
    state.counters["chars"] = static_cast<double>(text.size());
}
// No fixed count here: the library repeats the loop until the timing is steady enough.
BENCHMARK(BM_SceneAnalysis)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform has to be settled before QGuiApplication is constructed on the next line.
    bench::preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
