// Saving an annotated picture on a 4K screenshot: drawing a dozen
// annotations into it at full size, encoding the JPEG (quality 92) and the
// whole in-place save (render, encode, atomic write, cache drop), beside a
// bare JPEG encode of the same picture.
#include "BenchMain.h"
#include "core/store/FileStorageManager.h"
#include "core/viewer/AnnotatedImageWriter.h"
#include "core/viewer/AnnotationRenderer.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrum;

namespace {

QImage screenshot4k()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 248));
    QPainter p(&image);
    p.fillRect(0, 0, 3840, 120, QColor(226, 226, 230));
    p.fillRect(0, 120, 720, 2040, QColor(236, 236, 240));
    QFont font;
    font.setPixelSize(40);
    p.setFont(font);
    p.setPen(QColor(40, 40, 45));
    // The last baseline is at 200 + 39 * 48 = 2072, inside the 2160 pixel height.
    for (int i = 0; i < 40; ++i)
        p.drawText(800, 200 + i * 48, QStringLiteral("Line %1 of a document with ordinary words in it").arg(i));
    // Hues run from 0 to 330 in steps of 30, below the 360 that fromHsv does not accept. The last
    // block ends at 200 + 11 * 150 + 120 = 1970.
    for (int i = 0; i < 12; ++i)
        p.fillRect(2900, 200 + i * 150, 800, 120, QColor::fromHsv(i * 30, 120, 230));
    return image;
}

// Three rounds of four annotations make the dozen. Each round moves right by 0.2, so the shapes of
// the last one span x from 0.5 to 0.65 and do not cover those of the first.
QList<ImageAnnotation> annotations()
{
    QList<ImageAnnotation> list;
    for (int i = 0; i < 3; ++i) {
        const qreal o = i * 0.2;
        list << ImageAnnotation::shape(ImageAnnotationTool::rect, {0.1 + o, 0.1}, {0.25 + o, 0.3}, Qt::red, 3)
             << ImageAnnotation::shape(ImageAnnotationTool::ellipse, {0.1 + o, 0.4}, {0.25 + o, 0.6}, Qt::green, 4)
             << ImageAnnotation::shape(ImageAnnotationTool::arrow, {0.1 + o, 0.9}, {0.25 + o, 0.7}, Qt::blue, 5);
        ImageAnnotation text = ImageAnnotation::textBox({0.1 + o, 0.62}, Qt::red, 3, "System Font", 24);
        text.text = QStringLiteral("A note that wraps over a few lines of the box");
        list << text;
    }
    return list;
}

// Drawn once on first use and then shared by the benchmarks. It draws text, so the first call must
// come after the QApplication exists.
const QImage& picture()
{
    static const QImage image = screenshot4k();
    return image;
}

void BM_BareJpegEncode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotatedImageWriter::jpegData(picture()));
}
BENCHMARK(BM_BareJpegEncode)->Unit(benchmark::kMillisecond);

void BM_RenderAnnotations(benchmark::State& state)
{
    // Built outside the loop, so only the rendering is timed.
    const QList<ImageAnnotation> list = annotations();
    for (auto _ : state)
        benchmark::DoNotOptimize(AnnotationRenderer::render(picture(), list));
}
BENCHMARK(BM_RenderAnnotations)->Unit(benchmark::kMillisecond);

void BM_RenderAndSaveInPlace(benchmark::State& state)
{
    // Declared before the store so that the directory outlives it; its destructor removes the
    // written files.
    QTemporaryDir dir;
    FileStorageManager store(dir.filePath("Data"));
    const QUuid id = QUuid::createUuid();
    const QString path = store.imageFilePath(id);
    AnnotatedImageWriter::replacePromptImage(store, path, picture()); // the file being replaced
    const QList<ImageAnnotation> list = annotations();
    for (auto _ : state) {
        // Starts from the untouched picture each time, so annotations do not pile up and every
        // iteration does the same work.
        const QImage rendered = AnnotationRenderer::render(picture(), list);
        // Any outcome but written marks the benchmark as failed, so a broken save is not reported
        // as a fast one.
        if (AnnotatedImageWriter::replacePromptImage(store, path, rendered) != AnnotatedImageWriter::Outcome::written)
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_RenderAndSaveInPlace)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must run before the QApplication is constructed, since that is when Qt picks its platform
    // plugin.
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
