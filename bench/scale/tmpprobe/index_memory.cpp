/*
 * Measures how much anonymous memory a CaptureLibraryIndex costs on an existing library, whose
 * root folder is the first argument. The store and file manager are opened first so that the
 * starting figure already includes them; the index is then built and the event loop runs until it
 * reports its rebuild.
 */
#include "core/captureindex/CaptureLibraryIndex.h"
#include "core/store/AppModelContainer.h"
#include "core/store/FileStorageManager.h"
#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
using namespace kestrum;
// The kernel gives this figure in kB, so 20480 becomes 20 MiB, rounded down; -1 means no such line
// was found.
static long anon() { QFile f("/proc/self/status"); f.open(QIODevice::ReadOnly); for (auto l : f.readAll().split('\n')) if (l.startsWith("RssAnon:")) return l.mid(8).trimmed().split(' ')[0].toLong()/1024; return -1; }
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString root = argv[1];
    QString error;
    auto container = AppModelContainer::open(root + "/store.sqlite", &error);
    FileStorageManager files(root + "/Data");
    std::printf("start anon %ld MiB\n", anon());
    QElapsedTimer t; t.start();
    CaptureLibraryIndex index(container->mainContext(), files);
    // Nothing but the rebuilt signal ends this wait.
    QEventLoop loop; QObject::connect(&index, &CaptureLibraryIndex::rebuilt, &loop, &QEventLoop::quit); loop.exec();
    std::printf("rebuilt in %lld ms, anon %ld MiB, files read %lld\n", t.elapsed(), anon(), (long long)index.filesReadByLastRebuild());
    // Returns freed heap pages to the kernel, so the next figure leaves out memory the allocator
    // was merely keeping.
    malloc_trim(0);
    std::printf("after trim anon %ld MiB\n", anon());
    for (int i = 0; i < 100000; ++i) files.removeCachedText(root + "/Data/x");
    return 0;
}
