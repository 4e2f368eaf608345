// The library window at scale, over a real SQLite store with a text file per
// prompt: opening the window (reading the store, building the rows, laying
// out the first page) and one keystroke of word search, each beside a bare
// scan of the same strings in the same run.
#include "BenchMain.h"
#include "BenchPrompts.h"
#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryText.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/tags/TagDisplayNames.h"
#include "ui/librarywindow/LibraryCollectionContent.h"
#include "ui/librarywindow/LibraryContentView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <time.h>

using namespace kestrum;

namespace {

struct Library {
    QTemporaryDir dir;
    std::unique_ptr<AppModelContainer> container;
    std::unique_ptr<FileStorageManager> files;
    std::unique_ptr<UserDefaults> defaults;
    LibraryToolbarState toolbar;
};

Library& library(int count)
{
    static std::map<int, std::unique_ptr<Library>> made;
    auto& slot = made[count];
    if (slot)
        return *slot;
    slot = std::make_unique<Library>();
    Library& lib = *slot;
    QString error;
    lib.container = AppModelContainer::open(lib.dir.filePath("store.sqlite"), &error);
    lib.files = std::make_unique<FileStorageManager>(lib.dir.filePath("Data"));
    lib.defaults = std::make_unique<UserDefaults>(lib.dir.filePath("k.conf"));
    ModelContext& context = lib.container->mainContext();
    context.transaction([&] {
        for (int i = 0; i < count; ++i) {
            const QUuid id = QUuid::createUuid();
            const auto path = lib.files->saveText(
                QStringLiteral("Body of prompt %1: refactor the parser, then write tests for edge case %2.")
                    .arg(i)
                    .arg(i * 7919 % 100003),
                id);
            PromptItem p = bench::benchPrompt(i, id, path.value_or(QString()));
            p.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i);
            if (!context.insertPrompt(p))
                return false;
        }
        return true;
    });
    return lib;
}

LibraryWindowModel::Dependencies deps(Library& lib)
{
    return {*lib.container, *lib.files, *lib.defaults, lib.toolbar, nullptr, {}};
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// From nothing to the first page on screen, as the application opens the
// window: the window shows at once with its spinner while the store is read
// and the rows are made on a pool thread (on a connection of its own, so
// every run reads the store anew), then the list and the cards in view.
// Counters: `shown_ms` wall time to the window painted with its spinner,
// `main_cpu_ms` CPU time of the main thread up to the first page.
void BM_OpenWindowFirstPage(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    double shown = 0;
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        {
            LibraryWindowModel model(deps(lib), LibraryWindowModel::FirstRead::inBackground);
            LibraryContentView view(model, *lib.defaults);
            view.resize(1050, 720);
            view.show();
            QCoreApplication::processEvents();
            (void)view.grab();
            shown += double(timer.nsecsElapsed()) / 1e6;
            while (model.isLoading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
            (void)view.grab();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            cpu += threadCpuMs() - cpuStart;
            benchmark::DoNotOptimize(view.content()->textGrid()->builtCount());
        }
        // The index builds the window started end before the next run.
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["shown_ms"] = shown / double(state.iterations());
    state.counters["main_cpu_ms"] = cpu / double(state.iterations());
}

// The pool thread's part of the open alone: the rows and the tag statistics
// read from the store file on connections of their own.
void BM_LoadRows(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    const QString path = lib.container->path();
    for (auto _ : state) {
        std::optional<LibraryRowsRead> read = LibraryRowsLoader::load(path, QStringLiteral("en"));
        benchmark::DoNotOptimize(read->rows.size());
    }
}

// The same with the rows read on the main thread before the window paints,
// for comparison.
void BM_OpenWindowReadOnMainThread(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        {
            LibraryWindowModel model(deps(lib));
            LibraryContentView view(model, *lib.defaults);
            view.resize(1050, 720);
            view.show();
            QCoreApplication::processEvents();
            (void)view.grab();
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            cpu += threadCpuMs() - cpuStart;
            benchmark::DoNotOptimize(view.content()->textGrid()->builtCount());
        }
        QThreadPool::globalInstance()->waitForDone();
    }
    state.counters["main_cpu_ms"] = cpu / double(state.iterations());
}

// A card action on an open window: a favourite toggled, from the click to
// the list the window shows and the sidebar's lists made again, all on the
// main thread.
void BM_CardActionFavourite(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    LibraryWindowModel model(deps(lib));
    model.start();
    while (model.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QUuid id = model.records()[model.records().size() / 2].id;
    for (auto _ : state) {
        if (!model.toggleFavorite(id) || model.isRefreshing())
            state.SkipWithError("not saved, or the whole library is read again");
        benchmark::DoNotOptimize(model.displayed().size());
        benchmark::DoNotOptimize(model.tagStats().size());
        benchmark::DoNotOptimize(model.categories().size());
    }
    while (model.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One keystroke: the search text grows by a letter and the list is
// recomputed (the index of file texts already built).
void BM_SearchKeystroke(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    LibraryWindowModel model(deps(lib));
    model.start();
    // The index of file texts is built in the background first.
    while (model.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QStringList queries = {"e", "ed", "edg", "edge", "edge ", "edge c", "edge ca", "edge cas", "edge case",
                                 "edge case 4", "edge case 42"};
    qsizetype q = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        lib.toolbar.setSearchText(queries[q++ % queries.size()]);
        found += model.displayed().size();
    }
    lib.toolbar.setSearchText(QString());
    benchmark::DoNotOptimize(found);
    state.counters["prompts"] = double(model.records().size());
}

// The same strings scanned with a case-insensitive contains and nothing
// else: no selection, no folding of diacritics, no sort.
void BM_SearchBareScan(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    ModelContext& context = lib.container->mainContext();
    const QList<PromptItem> prompts = *context.fetchAllPrompts();
    struct Strings {
        QString title, source, text;
        QStringList tags;
    };
    QList<Strings> all;
    for (const PromptItem& p : prompts)
        all.append({p.title, p.sourceApp, lib.files->loadText(*p.textFilePath).value_or(QString()),
                    TagDisplayNames::tags(p, QStringLiteral("en"))});
    const QStringList queries = {"e", "ed", "edg", "edge", "edge ", "edge c", "edge ca", "edge cas", "edge case",
                                 "edge case 4", "edge case 42"};
    qsizetype q = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        const QString& query = queries[q++ % queries.size()];
        for (const Strings& s : all) {
            bool hit = s.title.contains(query, Qt::CaseInsensitive) || s.source.contains(query, Qt::CaseInsensitive)
                       || s.text.contains(query, Qt::CaseInsensitive);
            for (qsizetype t = 0; !hit && t < s.tags.size(); ++t)
                hit = s.tags[t].contains(query, Qt::CaseInsensitive);
            found += hit;
        }
    }
    benchmark::DoNotOptimize(found);
}

} // namespace

BENCHMARK(BM_OpenWindowFirstPage)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenWindowReadOnMainThread)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_CardActionFavourite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBareScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
