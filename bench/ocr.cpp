// Text recognition time on rendered screenshots (800x300 and 1920x1080),
// next to the other two image requests and the scene analysis of the text.
// The engine is loaded before timing: the app keeps it alive between captures.
#include "core/capture/ScreenshotContentAnalyzer.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "platform/UnavailableImageClassifier.h"
#include "platform/opencv/OpenCvPersonDetector.h"
#include "platform/tesseract/TesseractTextRecognizer.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace kestrum;

namespace {

// A window: title bar, a sidebar of menu entries and a text column in three
// languages, at an interface font size.
QImage renderScreenshot(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(252, 252, 252));
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    p.fillRect(0, 0, size.width(), 28, QColor(225, 228, 235));
    p.setPen(QColor(20, 20, 20));
    p.drawText(12, 19, QStringLiteral("Project notes - Editor"));
    const int sidebar = size.width() / 5;
    p.fillRect(0, 28, sidebar, size.height() - 28, QColor(240, 241, 245));
    const QStringList menu{"Inbox", "Drafts", "Archive", "Settings", "Help"};
    int y = 56;
    for (const QString& entry : menu) {
        if (y > size.height() - 10)
            break;
        p.drawText(14, y, entry);
        y += 26;
    }
    const QStringList body{
        QStringLiteral("The quarterly report is due on Friday, please review the draft."),
        QString::fromUtf8("Привет! Я посмотрел документ, всё выглядит хорошо."),
        QString::fromUtf8("Die Größe der Schriftart lässt sich in den Einstellungen ändern."),
    };
    y = 56;
    int i = 0;
    while (y < size.height() - 10) {
        p.drawText(sidebar + 16, y, body[i % body.size()]);
        y += 20;
        ++i;
    }
    return image;
}

const TesseractTextRecognizer& recognizer()
{
    static const TesseractTextRecognizer instance;
    return instance;
}

const QImage& screenshot(int which)
{
    static const QImage small = renderScreenshot(QSize(800, 300));
    static const QImage large = renderScreenshot(QSize(1920, 1080));
    return which == 0 ? small : large;
}

void BM_Ocr(benchmark::State& state)
{
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    const QStringList& languages = VisionImageAnalysisService::ocrLanguages();
    recognizer().recognizeLines(image, languages); // loads the engine
    qsizetype lines = 0;
    for (auto _ : state) {
        const QStringList read = recognizer().recognizeLines(image, languages);
        lines = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetLabel(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()).toStdString());
}
BENCHMARK(BM_Ocr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PersonDetection(benchmark::State& state)
{
    static const OpenCvPersonDetector detector;
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.countPersons(image));
    state.SetLabel(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()).toStdString());
}
BENCHMARK(BM_PersonDetection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The three requests together, as a capture runs them.
void BM_ImageAnalysis(benchmark::State& state)
{
    const VisionImageAnalysisService service(
        std::shared_ptr<const TextRecognizer>(&recognizer(), [](const TextRecognizer*) {}),
        std::make_shared<UnavailableImageClassifier>(), std::make_shared<OpenCvPersonDetector>());
    const QImage& image = screenshot(static_cast<int>(state.range(0)));
    service.analyze(image);
    for (auto _ : state)
        benchmark::DoNotOptimize(service.analyze(image));
    state.SetLabel(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()).toStdString());
}
BENCHMARK(BM_ImageAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SceneAnalysis(benchmark::State& state)
{
    const QString text = recognizer()
                             .recognizeLines(screenshot(1), VisionImageAnalysisService::ocrLanguages())
                             .join(QChar(u'\n'));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScreenshotContentAnalyzer::analyze(text));
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SceneAnalysis)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
