// Sidebar renames and deletes on a large library, over a real SQLite store
// with a text file per prompt: a category rename (2% of the library), a
// source delete (1%), a tag rename (a tag on 10% of the prompts) and a tag
// delete. Each is timed from the call to the end of its write, together with
// the longest stall of the main thread meanwhile (the largest gap between
// ticks of a 1 ms timer, less the 1 ms) and the most processor time the main
// thread spent between two ticks (a stall on a loaded machine is also time
// the thread waited for a processor).
// Usage: bench_sidebar_operations [prompts]
#include "GeneratedLibrary.h"
#include "MainThreadStall.h"
#include "core/library/LibraryToolbarState.h"
#include "core/librarywindow/LibraryWindowModel.h"
#include "core/sidebar/SidebarModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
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
    const int count = bench::promptCount(argc, argv);
    bench::GeneratedLibrary generated;
    const bool filled = generated.fill(count, [&](PromptItem& p, int i) {
        p.captureTypeRaw = QStringLiteral("text");
        p.createdAt = QDateTime::currentDateTimeUtc();
        p.clickCount = 1;
        // Written plainly: the bench needs the files, not their atomic save.
        QFile text(generated.files.textFilePath(p.id));
        if (!text.open(QIODevice::WriteOnly))
            return false;
        text.write(QStringLiteral("Body of prompt %1").arg(i).toUtf8());
        p.textFilePath = generated.files.textFilePath(p.id);
        return true;
    });
    if (!filled)
        return 1;
    const std::unique_ptr<AppModelContainer>& container = generated.container;
    FileStorageManager& files = generated.files;
    UserDefaults& defaults = generated.defaults;
    LibraryToolbarState toolbar;
    ModelContext& context = container->mainContext();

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
