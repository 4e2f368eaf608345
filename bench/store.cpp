// Store throughput: inserts 10k and 100k prompts with five tags each, one
// transaction per prompt (as captures save) and all in one transaction (as a
// restore can), then fetches everything back and reopens the file (the
// start-up integrity check). Prints inserts/s, times and peak memory.
// Usage: bench_store [count...]   (default: 10000 100000)
#include "BenchPrompts.h"
#include "core/store/AppModelContainer.h"
#include "core/store/PromptItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace kestrum;

namespace {

// Peak resident memory of the whole process. Linux gives ru_maxrss in KiB, hence the division by
// 1024. It is a high-water mark that never falls, so a later run reports at least the peak of the
// runs before it.
long peakRssMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

PromptItem makePrompt(int i)
{
    const QUuid id = QUuid::createUuid();
    return bench::benchPrompt(
        i, id, "/home/user/.local/share/Kestrum/Data/" + id.toString(QUuid::WithoutBraces).toUpper() + ".txt");
}

// Measures one count in one mode, on a new store in its own temporary directory. Returns false
// once a step fails.
bool run(int count, bool oneTransaction)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("store.sqlite");
    QString error;
    auto container = AppModelContainer::open(path, &error);
    if (!container) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error));
        return false;
    }
    ModelContext& ctx = container->mainContext();

    // The prompts are built before the timer starts, so making ids and texts is not counted as
    // insert time.
    QList<PromptItem> prompts;
    prompts.reserve(count);
    for (int i = 0; i < count; ++i)
        prompts.append(makePrompt(i));

    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    if (oneTransaction) {
        // Returning false from the lambda at the first failed insert makes the transaction report
        // failure through ok.
        ok = ctx.transaction([&] {
            for (const PromptItem& p : std::as_const(prompts))
                if (!ctx.insertPrompt(p))
                    return false;
            return true;
        });
    } else {
        // Once ok is false the && skips insertPrompt, so nothing more is written after a failure.
        for (const PromptItem& p : std::as_const(prompts))
            ok = ok && ctx.insertPrompt(p);
    }
    const qint64 insertMs = timer.elapsed();
    if (!ok) {
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(ctx.lastError()));
        return false;
    }
    // Drops the source list so the fetch below does not hold a second full set beside it.
    prompts.clear();

    timer.restart();
    const std::optional<QList<PromptItem>> all = ctx.fetchAllPrompts();
    const qint64 fetchMs = timer.elapsed();
    if (!all || all->size() != count) {
        std::fprintf(stderr, "fetch failed\n");
        return false;
    }

    // The old container has to go before the timed open, and ctx refers into it, so ctx must not
    // be used from here on.
    container.reset();
    timer.restart();
    container = AppModelContainer::open(path, &error);
    const qint64 reopenMs = timer.elapsed();

    // qMax keeps a run of under 1 ms from dividing by zero. For example, 10000 prompts in 250 ms
    // print as 40000 inserts/s.
    std::printf("%7d prompts, %s: %8.0f inserts/s (%lld ms), fetch all %lld ms, reopen %lld ms, "
                "file %lld MiB, peak RSS %ld MiB\n",
                count, oneTransaction ? "one transaction " : "one per prompt  ", count * 1000.0 / qMax<qint64>(1, insertMs),
                static_cast<long long>(insertMs), static_cast<long long>(fetchMs),
                static_cast<long long>(reopenMs), static_cast<long long>(QFileInfo(path).size() / (1024 * 1024)),
                peakRssMiB());
    return container != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {10000, 100000};
    for (int count : std::as_const(counts)) {
        // Text that is not a number became 0 in toInt, so it is skipped here like a negative
        // count.
        if (count <= 0)
            continue;
        if (!run(count, false) || !run(count, true))
            return 1;
    }
    return 0;
}
