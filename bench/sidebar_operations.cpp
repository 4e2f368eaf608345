// Sidebar renames and deletes on a large library, over a real SQLite store
// with a text file per prompt: a category rename (2% of the library), a
// source delete (1%), a tag rename (a tag on 10% of the prompts) and a tag
// delete. Each is timed from the call to the end of its write, together with
// the longest stall of the main thread meanwhile (the largest gap between
// ticks of a 1 ms timer, less the 1 ms) and the most processor time the main
// thread spent between two ticks (a stall on a loaded machine is also time
// the thread waited for a processor).
// Usage: bench_sidebar_operations [prompts]
#include "MainThreadStall.h"
#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/settings/UserDefaults.h"
#include "core/sidebar/SidebarModel.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

using namespace kestrum;

namespace {

using bench::Measured;
using bench::threadCpuMs;

// Runs `start` until the sidebar says the operation finished.
Measured measure(SidebarModel& sidebar, const std::function<bool()>& start)
{
    std::optional<bool> finished;
    const QMetaObject::Connection c = QObject::connect(&sidebar, &SidebarModel::operationFinished,
                                                       [&](bool ok) { finished = ok; });
    Measured m = bench::measureStall(start, [&] { return finished.has_value(); });
    QObject::disconnect(c);
    m.ok = m.ok && finished.value_or(false);
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<AppModelContainer> container = AppModelContainer::open(dir.filePath("store.sqlite"), &error);
    if (!container) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    FileStorageManager files(dir.filePath("Data"));
    QDir().mkpath(files.baseDirectory());
    UserDefaults defaults(dir.filePath("k.conf"));
    LibraryToolbarState toolbar;
    ModelContext& context = container->mainContext();
    QElapsedTimer fill;
    fill.start();
    context.transaction([&] {
        for (int i = 0; i < count; ++i) {
            PromptItem p;
            p.id = QUuid::createUuid();
            p.title = QStringLiteral("Prompt %1").arg(i);
            p.category = QStringLiteral("category %1").arg(i % 50);
            p.sourceApp = QStringLiteral("source %1").arg(i % 100);
            p.captureTypeRaw = QStringLiteral("text");
            p.createdAt = QDateTime::currentDateTimeUtc();
            p.clickCount = 1;
            const QStringList names = {QStringLiteral("tag %1").arg(i % 10), QStringLiteral("word %1").arg(i % 997)};
            for (const QString& name : names)
                p.tagsRelation.append(
                    TagEntity(QUuid::createUuid(), name, {{"en", name}}, QDateTime::currentDateTimeUtc(), {}));
            p.tagsStorage = names.join(u'\n');
            // Written plainly: the bench needs the files, not their atomic save.
            QFile text(files.textFilePath(p.id));
            if (!text.open(QIODevice::WriteOnly))
                return false;
            text.write(QStringLiteral("Body of prompt %1").arg(i).toUtf8());
            p.textFilePath = files.textFilePath(p.id);
            if (!context.insertPrompt(p))
                return false;
        }
        return true;
    });
    std::printf("library of %d prompts made in %.1f s\n", count, double(fill.elapsed()) / 1e3);

    LibraryWindowModel library({*container, files, defaults, toolbar, nullptr, {}});
    SidebarModel sidebar(library, context, files, defaults);
    using Kind = SidebarModel::Kind;
    const struct {
        const char* what;
        std::function<bool()> start;
    } operations[] = {
        {"rename a category (2%)", [&] { return sidebar.rename(Kind::category, "category 7", "renamed"); }},
        {"delete a source (1%)",
         [&] {
             sidebar.requestDelete(Kind::source, "source 3");
             return sidebar.confirmDelete(Kind::source);
         }},
        {"rename a tag (10%)", [&] { return sidebar.rename(Kind::tag, "tag 4", "four"); }},
        {"delete a tag (10%)",
         [&] {
             sidebar.requestDelete(Kind::tag, "tag 5");
             return sidebar.confirmDelete(Kind::tag);
         }},
    };
    // For comparison: a card's favourite toggle, written and shown on the
    // main thread; what follows any change of the rows is part of it.
    {
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuMs();
        const bool ok = library.toggleFavorite(library.records().constFirst().id);
        std::printf("%-24s %s  total %7.1f ms  main thread busy %6.1f ms (all of it on the main thread)\n",
                    "toggle a favourite", ok ? "ok    " : "FAILED", double(clock.nsecsElapsed()) / 1e6,
                    threadCpuMs() - cpu);
    }
    for (const auto& op : operations) {
        const Measured m = measure(sidebar, op.start);
        std::printf("%-24s %s  total %7.1f ms  main thread: longest stall %6.1f ms, longest busy %6.1f ms, "
                    "busy in all %6.1f ms  (rows read again: %s)\n",
                    op.what, m.ok ? "ok    " : "FAILED", m.totalMs, m.longestStallMs, m.longestCpuMs, m.cpuMs,
                    library.isRefreshing() ? "yes" : "no");
    }
    return 0;
}
