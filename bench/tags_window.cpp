// Tags window on a large library: 100 000 prompts carrying 50 000 tag records
// (5 000 distinct names, a few used very often, most rarely, each with
// translations in the six interface languages). Measures opening the window
// until its first page of badges is laid out (each run on a freshly opened
// store, so nothing is cached), and one search keystroke: the reload after
// the debounce, including the new page of badges; and choosing a source filter.
// Usage: bench_tags_window [prompts] [tag records] [runs]
#include "core/librarywindow/LibraryRowsSource.h"
#include "core/settings/UserDefaults.h"
#include "core/store/AppModelContainer.h"
#include "core/tagmanager/AllTagsModel.h"
#include "ui/tags/AllTagsView.h"
#include "ui/windows/AllTagsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace kestrum;

namespace {

const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "de", "pa", "qu", "zo",
                                  "ber", "cal", "dor", "fen", "gul", "han", "jor", "kel"};

QString tagName(int i)
{
    QString name;
    int n = i + 7;
    for (int k = 0; k < 3 || n > 0; ++k) {
        name += QLatin1String(kSyllables[n % 20]);
        n /= 20;
    }
    return name;
}

bool fill(ModelContext& ctx, int prompts, int records, int names)
{
    QRandomGenerator rng(42);
    static const char* const sources[] = {"Mail", "Firefox", "Terminal", "Kate", "Telegram", "Unknown"};
    static const char* const categories[] = {"code", "design", "writing", "travel", "food", "general"};
    static const char* const types[] = {"text", "text", "text", "textWithScreenshot", "screenshot"};
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    return ctx.transaction([&] {
        int left = records;
        for (int i = 0; i < prompts; ++i) {
            PromptItem p;
            p.id = QUuid::createUuid();
            p.title = QStringLiteral("prompt %1").arg(i);
            p.sourceApp = QLatin1String(sources[i % 6]);
            p.category = QLatin1String(categories[(i / 7) % 6]);
            p.captureTypeRaw = QLatin1String(types[i % 5]);
            p.isArchived = i % 31 == 0;
            p.createdAt = start.addSecs(qint64(i) * 300);
            // Records spread over the prompts, one prompt in two has one.
            const int count = (i % 2 == 0 && left > 0) ? 1 : 0;
            QStringList storage;
            for (int k = 0; k < count; ++k) {
                // Skewed: low indices are frequent.
                const double u = rng.generateDouble();
                const int index = std::min(names - 1, int(names * u * u * u));
                const QString name = tagName(index);
                TagEntity::Translations tr;
                tr.insert(QStringLiteral("en"), name);
                tr.insert(QStringLiteral("ru"), index % 3 == 0 ? QString() : name.toUpper());
                tr.insert(QStringLiteral("de"), name + QStringLiteral("e"));
                tr.insert(QStringLiteral("fr"), QString());
                tr.insert(QStringLiteral("es"), name + QStringLiteral("o"));
                tr.insert(QStringLiteral("it"), QString());
                p.tagsRelation.append(TagEntity(QUuid::createUuid(), name, tr, p.createdAt, QString()));
                storage.append(name);
                --left;
            }
            p.tagsStorage = storage.join(u'\n');
            if (!ctx.insertPrompt(p))
                return false;
        }
        return true;
    });
}

// CPU time of the calling (main) thread: the machine may be shared.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of every thread of the process: the work done off the main thread too.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    const int prompts = argc > 1 ? atoi(argv[1]) : 100000;
    const int records = argc > 2 ? atoi(argv[2]) : 50000;
    const int runs = argc > 3 ? atoi(argv[3]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.sqlite"));
    QString error;
    {
        auto container = AppModelContainer::open(path, &error);
        if (!container || !fill(container->mainContext(), prompts, records, 5000)) {
            std::fprintf(stderr, "could not build the library: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("library: %d prompts, %d tag records\n", prompts, records);

    QList<double> opens;
    QList<double> openCpu;
    QList<double> openAllCpu;
    QList<double> firstKeyCpu;
    QList<double> keyCpu;
    QList<double> keys;
    QList<double> firstKeys;
    QList<double> filters;
    QList<double> filterCpu;
    QList<double> clears;
    const QStringList queries{QStringLiteral("k"), QStringLiteral("ka"), QStringLiteral("kal"), QStringLiteral("kalo"),
                              QStringLiteral("de"), QStringLiteral("zzz"), QString()};
    for (int run = 0; run < runs; ++run) {
        auto container = AppModelContainer::open(path, &error);
        if (!container)
            return 1;
        QElapsedTimer timer;
        timer.start();
        double cpu = threadCpuMs();
        const double allCpu = processCpuMs();
        LibraryRowsSource rows(container->mainContext(), container.get(), UserDefaults::shared());
        auto* window = new AllTagsWindow(&container->mainContext(), &rows);
        window->show();
        AllTagsView* view = window->view();
        // Sleeps between events: the list is read off this thread.
        while (view->gridState() == AllTagsView::GridState::loading)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(); // the first page's layout and paint
        opens.append(timer.nsecsElapsed() / 1e6);
        openCpu.append(threadCpuMs() - cpu);
        openAllCpu.append(processCpuMs() - allCpu);
        // The filters' choices come with the library's shared rows, read off
        // this thread too (the library window, when open, has read them already).
        while (!rows.hasRows())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qsizetype groups = view->model().allEntries().size();

        for (int q = 0; q < queries.size(); ++q) {
            view->model().setSearchText(queries[q]);
            timer.restart();
            cpu = threadCpuMs();
            view->model().loadEntries(); // what the debounce timer runs
            QCoreApplication::processEvents();
            const double ms = timer.nsecsElapsed() / 1e6;
            (q == 0 ? firstKeys : keys).append(ms);
            (q == 0 ? firstKeyCpu : keyCpu).append(threadCpuMs() - cpu);
        }
        // A source filter chosen from the menu, then cleared (both reload at once).
        for (const std::optional<QString>& source : {std::optional<QString>(QStringLiteral("Mail")),
                                                     std::optional<QString>()}) {
            timer.restart();
            cpu = threadCpuMs();
            view->model().setFilterSource(source);
            QCoreApplication::processEvents();
            if (source) {
                filters.append(timer.nsecsElapsed() / 1e6);
                filterCpu.append(threadCpuMs() - cpu);
            } else {
                clears.append(timer.nsecsElapsed() / 1e6);
            }
        }
        if (run == 0)
            std::printf("groups: %lld, badges on the first page: %lld\n", qlonglong(groups),
                        qlonglong(view->badges().size()));
        QPointer<AllTagsWindow> closing = window;
        window->close(); // deletes itself
        while (closing)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("open to first page (cold store), median of %d: %.1f ms (min %.1f, max %.1f)\n", runs,
                median(opens), *std::min_element(opens.begin(), opens.end()),
                *std::max_element(opens.begin(), opens.end()));
    std::printf("  main thread CPU, median: %.1f ms; all threads CPU, median: %.1f ms\n", median(openCpu),
                median(openAllCpu));
    std::printf("search keystroke, median of %lld: %.1f ms (max %.1f), main thread CPU %.1f ms\n",
                qlonglong(keys.size()), median(keys), *std::max_element(keys.begin(), keys.end()), median(keyCpu));
    std::printf("first keystroke after opening, median: %.1f ms, main thread CPU %.1f ms\n", median(firstKeys),
                median(firstKeyCpu));
    std::printf("source filter chosen, median of %lld: %.1f ms (max %.1f), main thread CPU %.1f ms; cleared: %.1f ms\n",
                qlonglong(filters.size()), median(filters), *std::max_element(filters.begin(), filters.end()),
                median(filterCpu), median(clears));
    return 0;
}
