// The prompt editor with a 100 KB Markdown text: rendering it with its source
// marks, writing it back, and opening the detail view of a prompt holding it
// (store read, background file load, rendered body), beside a bare
// QTextDocument::setPlainText of the same text.
#include "BenchMain.h"
#include "core/markdown/MarkdownConversion.h"
#include "core/markdown/MarkdownText.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "ui/editor/QuickLookView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace kestrum;

namespace {

// Appends whole sample lines, starting again after the last, until the text holds at least 100 *
// 1024 UTF-16 units. The size is tested before each line is added, so the result overshoots by
// less than one line and ends in a newline. Each call gives the same text, which keeps the
// benchmarks comparable.
QString hundredKilobytes()
{
    const QStringList lines{
        "# Release notes for the **new** importer",
        "Plain paragraph with *italic*, **bold**, ~~struck~~ and `inline code` in it, plus 2*3*4 maths.",
        "- a bullet item that is long enough to wrap once the window is narrow, with `code`",
        "* another item with <b>literal</b> HTML",
        "> a quoted line with **emphasis** inside",
        "---",
        "",
        "## Section\r",
        "Лорем ипсум **долор** сит амет, *консектетур* адиписцинг элит. 😀",
    };
    QString text;
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += lines[i % lines.size()] + u'\n';
    return text;
}

// Built on first use, which is inside a running benchmark and so after main has created the
// QApplication; a namespace-scope object would be built before it.
const MarkdownStyle& style()
{
    static const MarkdownStyle s = MarkdownStyle::standard();
    return s;
}

// The baseline for the rendering benchmarks. The text is built outside the timed loop, and the
// document is reused, so each pass also pays for replacing the previous content.
void BM_PlainText(benchmark::State& state)
{
    const QString text = hundredKilobytes();
    QTextDocument document;
    for (auto _ : state) {
        document.setPlainText(text);
        benchmark::DoNotOptimize(document.characterCount());
    }
}

void BM_RenderEditable(benchmark::State& state)
{
    const QString text = hundredKilobytes();
    QTextDocument document;
    for (auto _ : state) {
        MarkdownText::renderEditable(document, text, 13, style());
        benchmark::DoNotOptimize(document.characterCount());
    }
}

void BM_RenderAndRoundTrip(benchmark::State& state)
{
    const QString text = hundredKilobytes();
    QTextDocument document;
    for (auto _ : state) {
        MarkdownText::renderEditable(document, text, 13, style());
        const QString back = MarkdownConversion::attributedToMarkdown(document);
        // Exact equality is required, down to the blank line and the carriage return before the
        // newline in the sample. The comparison is part of the measured time.
        if (back != text)
            state.SkipWithError("the round trip changed the text");
        benchmark::DoNotOptimize(back.size());
    }
}

// Stores one prompt and its text file untimed, then times the cache removal and the building,
// loading and destruction of a view. The directory is declared first, so it is removed only after
// the store and the other objects using its paths are gone.
void BM_OpenDetail(benchmark::State& state)
{
    QTemporaryDir dir;
    QString error;
    auto container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
    FileStorageManager files(dir.filePath("Data"));
    UserDefaults defaults(dir.filePath("defaults.conf"));
    PromptItem prompt;
    prompt.id = QUuid::createUuid();
    prompt.createdAt = QDateTime::currentDateTimeUtc();
    prompt.textFilePath = files.saveText(hundredKilobytes(), prompt.id);
    // The order matters: the container is tested before it is dereferenced, and the prompt is
    // inserted only once its text file exists.
    if (!container || !prompt.textFilePath || !container->mainContext().insertPrompt(prompt)) {
        state.SkipWithError("could not store the prompt");
        return;
    }
    QuickLookServices services;
    services.store = container.get();
    services.files = &files;
    services.defaults = &defaults;
    for (auto _ : state) {
        files.removeCachedText(*prompt.textFilePath); // a cold file each time
        QuickLookView view(prompt.id, services);
        QEventLoop loop;
        QObject::connect(&view, &QuickLookView::contentLoaded, &loop, &QEventLoop::quit);
        // A load that finished inside the constructor has sent its signal before the connection
        // was made. Waiting for it then would never end, so the loop runs only while the content
        // is outstanding.
        if (!view.hasLoaded())
            loop.exec();
        // A lower bound beneath the 100 * 1024 units stored, enough to tell an empty or badly cut
        // text from a loaded one.
        if (view.fullText().size() < 90 * 1024)
            state.SkipWithError("the text did not load");
        benchmark::DoNotOptimize(view.fullText().size());
    }
}

} // namespace

BENCHMARK(BM_PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderEditable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAndRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDetail)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the QApplication, because Qt picks its platform plugin while constructing
    // that object.
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
