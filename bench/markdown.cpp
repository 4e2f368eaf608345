// Time to render a 100 KB prompt into a document, in both variants, for a
// typical mixed text and for one long line full of unclosed markers.
#include "BenchMain.h"
#include "core/markdown/MarkdownText.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace kestrum;

namespace {

// Counted in QChars, the unit of QString::size(), so the text takes twice as many bytes in memory.
constexpr qsizetype targetSize = 100 * 1024;

// Repeats the ten lines in order until the text reaches the size. Lines are never cut, so the
// result may run past it by part of a line, and the empty entry still adds its newline.
QString mixedText(qsizetype size = targetSize)
{
    const QStringList lines{
        "# Release notes for the **new** importer",
        "Plain paragraph with *italic*, **bold**, ~~struck~~ and `inline code` in it, plus 2*3*4 maths.",
        "- a bullet item that is long enough to wrap once the window is narrow, with `code`",
        "* another item with <b>literal</b> HTML and [a link](https://example.com)",
        "> a quoted line with **emphasis** inside",
        "---",
        "",
        "## Section",
        "1. numbered lines are plain paragraphs; snake_case_stays_as_is",
        "Лорем ипсум **долор** сит амет, *консектетур* адиписцинг элит. 😀",
    };
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += lines[i % lines.size()] + u'\n';
    return text;
}

// The 14-character piece is added whole: 102,400 needs 7,315 of them, which gives 102,410
// characters without a newline.
QString unclosedMarkersLine(qsizetype size = targetSize)
{
    QString text;
    while (text.size() < size)
        text += QStringLiteral("*a ~~b `c **d ");
    return text;
}

// Built on the first call and shared afterwards, so the iterations don't each pay for it.
const MarkdownStyle& style()
{
    static const MarkdownStyle s = MarkdownStyle::standard();
    return s;
}

// The document is kept across iterations, so each render after the first gets the document the
// previous one left.
template <void (*Render)(QTextDocument&, const QString&, qreal, const MarkdownStyle&)>
void renderText(benchmark::State& state, const QString& text)
{
    QTextDocument document;
    for (auto _ : state) {
        Render(document, text, 13, style());
        benchmark::DoNotOptimize(document.characterCount());
    }
    // A QChar is two bytes: 102,400 characters count as 204,800 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}

void BM_Render_Mixed(benchmark::State& state) { renderText<&MarkdownText::render>(state, mixedText()); }
void BM_RenderInline_Mixed(benchmark::State& state) { renderText<&MarkdownText::renderInline>(state, mixedText()); }
void BM_Render_UnclosedMarkers(benchmark::State& state)
{
    renderText<&MarkdownText::render>(state, unclosedMarkersLine());
}
// Four times the text should take about four times as long.
void BM_Render_Scaling(benchmark::State& state)
{
    // The argument is in units of 1,024 characters: 100 gives 102,400 and 400 gives 409,600.
    renderText<&MarkdownText::render>(state, mixedText(state.range(0) * 1024));
}
void BM_Render_UnclosedMarkersScaling(benchmark::State& state)
{
    renderText<&MarkdownText::render>(state, unclosedMarkersLine(state.range(0) * 1024));
}

// What a viewer pays before the first paint: rendering plus laying out.
void BM_RenderAndLayOut_Mixed(benchmark::State& state)
{
    const QString text = mixedText();
    QTextDocument document;
    // Without a width the lines would not wrap, and wrapping is part of the layout cost.
    document.setTextWidth(600);
    for (auto _ : state) {
        MarkdownText::render(document, text, 13, style());
        // Asking for the size makes the layout finish inside the timed loop.
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}

} // namespace

BENCHMARK(BM_Render_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderInline_Mixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_UnclosedMarkers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_Scaling)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render_UnclosedMarkersScaling)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAndLayOut_Mixed)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin while it is
    // constructed.
    bench::preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
