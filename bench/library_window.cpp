// The library window at scale, over a real SQLite store with a text file per
// prompt: opening the window (reading the store, building the rows, laying
// out the first page), one keystroke of word search beside a bare scan of the
// same strings in the same run, the meaning search's part of a keystroke, and
// a statistics refresh.
#include "BenchMain.h"
#include "BenchPrompts.h"
#include "core/async/BackgroundPool.h"
#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryIndexes.h"
#include "core/librarywindow/LibraryQuery.h"
#include "core/librarywindow/LibraryRowsLoader.h"
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/librarywindow/LibraryText.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/settings/UserDefaults.h"
#include "core/stats/LibraryStatistics.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/tags/TagDisplayNames.h"
#include "ui/librarywindow/LibraryCollectionContent.h"
#include "ui/librarywindow/LibraryContentView.h"
#include "ui/statistics/StatisticsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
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
        backgroundPool()->waitForDone();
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
        backgroundPool()->waitForDone();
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

// Typing one word letter by letter, as the scale harness types "g"…"gard":
// each keystroke once the word index is built, the list recomputed for it.
// Counter: the model's main-thread CPU time per keystroke.
void BM_SearchKeystrokeTypingAWord(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    LibraryWindowModel model(deps(lib));
    model.start();
    while (model.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!model.hasWordIndex())
        state.SkipWithError("no word index");
    const QStringList word = {"r", "re", "ref", "refa", "refac", "refact", "pa", "par", "pars", "parse"};
    double cpu = 0;
    qsizetype keys = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lib.toolbar.setSearchText(QString());
        state.ResumeTiming();
        for (const QString& typed : word.mid(keys % 2 ? 6 : 0, keys % 2 ? 4 : 6)) {
            const double start = threadCpuMs();
            lib.toolbar.setSearchText(typed);
            found += model.displayed().size();
            cpu += threadCpuMs() - start;
        }
        keys += 1;
    }
    lib.toolbar.setSearchText(QString());
    benchmark::DoNotOptimize(found);
    state.counters["key_cpu_ms"] = cpu / double((keys / 2) * 10 + (keys % 2) * 6);
}

// Waits for the model's background work (index builds, meaning searches).
void waitIdle(LibraryWindowModel& model)
{
    while (model.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A meaning search that answers at once with nothing, so what is measured
// is the window's own part of it.
LibraryWindowModel::SemanticSearch instantSearch(std::atomic<int>* items)
{
    return [items](const QString&, QList<SemanticSearchItem> list, SemanticSearchCancel) {
        items->store(int(list.size()));
        QPromise<QList<QUuid>> promise;
        promise.start();
        promise.addResult(QList<QUuid>());
        promise.finish();
        return promise.future();
    };
}

// One keystroke with meaning search on: the main thread's work from the key
// to the word results shown (the meaning search starts after the typing
// pauses, elsewhere).
void BM_SearchKeystrokeWithMeaning(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    std::atomic<int> items{0};
    LibraryWindowModel::Dependencies d = deps(lib);
    d.semanticSearch = instantSearch(&items);
    LibraryWindowModel model(d);
    model.start();
    waitIdle(model);
    const QStringList queries = {"e",       "ed",       "edg",       "edge",        "edge ",       "edge c",
                                 "edge ca", "edge cas", "edge case", "edge case 4", "edge case 42"};
    qsizetype q = 0;
    qsizetype found = 0;
    for (auto _ : state) {
        lib.toolbar.setSearchText(queries[q++ % queries.size()]);
        found += model.displayed().size();
    }
    waitIdle(model);
    lib.toolbar.setSearchText(QString());
    benchmark::DoNotOptimize(found);
    state.counters["searched_items"] = double(items.load());
}

// A whole meaning-search round on the main thread: a keystroke, then, once
// the typing pauses, the search's items (made on a pool thread when the rows
// changed), the search and its answer merged. Counters: the main thread's CPU
// time for the keystroke (the word results) and for everything after it.
void BM_MeaningSearchRound(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    std::atomic<int> items{0};
    LibraryWindowModel::Dependencies d = deps(lib);
    d.semanticSearch = instantSearch(&items);
    LibraryWindowModel model(d);
    model.start();
    waitIdle(model);
    double keystroke = 0;
    double after = 0;
    int n = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        lib.toolbar.setSearchText(QStringLiteral("edge case %1").arg(n++));
        const double typed = threadCpuMs();
        waitIdle(model);
        keystroke += typed - start;
        after += threadCpuMs() - typed;
    }
    lib.toolbar.setSearchText(QString());
    state.counters["keystroke_cpu_ms"] = keystroke / double(state.iterations());
    state.counters["after_cpu_ms"] = after / double(state.iterations());
    state.counters["searched_items"] = double(items.load());
}

// What a keystroke made on the main thread before the meaning search got
// its own items: every row copied into the search's input with its file and
// annotation texts joined and title, text and recognised text hashed.
void BM_MeaningInputPerKeystrokeBefore(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    LibraryWindowModel model(deps(lib));
    model.start();
    waitIdle(model);
    for (auto _ : state) {
        QList<SemanticSearchItem> items;
        items.reserve(model.records().size());
        for (const LibraryRecord& r : model.records()) {
            SemanticSearchItem item;
            item.id = r.id;
            item.title = r.title;
            item.providerText =
                LibraryIndexes::providerText(model.textIndex().value(r.id), model.annotationIndex().value(r.id));
            item.ocrText = r.ocrText.value_or(QString());
            item.textRevision = quint64(qHashMulti(0, item.title, item.providerText, item.ocrText));
            items.append(std::move(item));
        }
        benchmark::DoNotOptimize(items.size());
    }
}

// The statistics as the view computed them before, on the main thread after
// every store change: the whole store read (a write first, outside the
// timing, so no kept read is served) and the figures made from it.
void BM_StatisticsWholeStoreRead(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    ModelContext& context = lib.container->mainContext();
    const QUuid id = context.fetchAllPrompts()->first().id;
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<PromptItem> p = context.fetchPrompt(id);
        p->isFavorite = !p->isFavorite;
        context.updatePrompt(*p);
        state.ResumeTiming();
        const LibraryStatistics s = LibraryStatistics::compute(context.fetchAllPrompts().value_or(QList<PromptItem>()));
        benchmark::DoNotOptimize(s.promptCount);
    }
}

// The statistics now: a favourite toggled as a card does it (its row made
// again), then the shown view's figures computed from the shared rows on a
// pool thread and drawn. Wall time to the figures drawn; counter: the main
// thread's CPU time for all of it.
void BM_StatisticsRefreshFromRows(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    ModelContext& context = lib.container->mainContext();
    LibraryRowsSource rows(context, lib.container.get(), *lib.defaults);
    StatisticsView view(rows);
    view.resize(640, 520);
    view.show();
    while (!view.isCurrent())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QUuid id = rows.records().first().id;
    double cpu = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        rows.rows().write({id}, [&] {
            std::optional<PromptItem> p = context.fetchPrompt(id);
            p->isFavorite = !p->isFavorite;
            return context.updatePrompt(*p);
        });
        if (rows.rows().isRefreshing())
            state.SkipWithError("the whole library is read again");
        while (!view.isCurrent())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        cpu += threadCpuMs() - start;
    }
    state.counters["main_cpu_ms"] = cpu / double(state.iterations());
}

// The pool thread's part of that refresh alone: the figures from the rows.
void BM_StatisticsFromRowsCompute(benchmark::State& state)
{
    Library& lib = library(int(state.range(0)));
    std::optional<LibraryRowsRead> read = LibraryRowsLoader::load(lib.container->path(), QStringLiteral("en"));
    for (auto _ : state) {
        const LibraryStatistics s = LibraryStatistics::compute(read->rows);
        benchmark::DoNotOptimize(s.promptCount);
    }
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
// Twice through the queries, so each size times the same keystrokes.
BENCHMARK(BM_SearchKeystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(22);
BENCHMARK(BM_SearchKeystrokeTypingAWord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SearchBareScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystrokeWithMeaning)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(22);
BENCHMARK(BM_MeaningSearchRound)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MeaningInputPerKeystrokeBefore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsWholeStoreRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatisticsRefreshFromRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StatisticsFromRowsCompute)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
