// Fills the library of the current XDG_DATA_HOME with N text prompts as the
// application keeps them (store rows with five tags, one text file each),
// for the shell benches that run the real application on a large library.
// Usage: bench_seed_library N
#include "BenchPrompts.h"
#include "core/store/AppModelContainer.h"
#include "core/store/DataLocations.h"
#include "core/store/FileStorageManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

using namespace kestrum;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int count = args.size() > 1 ? args[1].toInt(&ok) : 0;
    if (!ok || count < 0) {
        std::fprintf(stderr, "usage: %s N\n", argv[0]);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    std::unique_ptr<AppModelContainer> container = AppModelContainer::open(DataLocations::storeFile(), &error);
    if (!container) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(error));
        return 1;
    }
    FileStorageManager files(DataLocations::dataFolder());
    ModelContext& context = container->mainContext();
    const bool seeded = context.transaction([&] {
        for (int i = 0; i < count; ++i) {
            const QUuid id = QUuid::createUuid();
            const std::optional<QString> path =
                files.saveText(QString("Write a short text number %1 about gardens, code and travel.").arg(i), id);
            if (!path || !context.insertPrompt(bench::benchPrompt(i, id, *path)))
                return false;
        }
        return true;
    });
    if (!seeded) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    std::printf("%d prompts in %lld ms\n", count, static_cast<long long>(timer.elapsed()));
    return 0;
}
