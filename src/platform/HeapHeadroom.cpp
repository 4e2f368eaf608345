#include "HeapHeadroom.h"

#include "PageTouch.h"
#include "ProcessMappings.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kestrum {

namespace {

// Under the smallest size glibc maps a block apart at (128 KiB by default,
// 256 KiB as the vision module sets it): these come from the heap.
constexpr std::size_t kBlockSize = 96 * 1024;

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

std::mutex g_mutex;
// The block left in use above the freed ones, and the worker that reads
// below it: the block is freed only once that worker is done.
void* g_keeper = nullptr;
QFuture<void> g_touch;

// The program break's area, as the kernel lists it.
Range heapArea()
{
    Range area;
    forEachProcessMapping([&](const ProcessMapping& m) {
        if (m.path == QLatin1String("[heap]"))
            area = {m.start, m.end};
    });
    return area;
}

} // namespace

QFuture<void> HeapHeadroom::reserve(std::size_t bytes)
{
#ifdef __GLIBC__
    const std::lock_guard lock(g_mutex);
    std::vector<char*> blocks;
    blocks.reserve(bytes / kBlockSize + 1);
    for (std::size_t taken = 0; taken <= bytes; taken += kBlockSize) {
        if (auto* block = static_cast<char*>(std::malloc(kBlockSize)))
            blocks.push_back(block);
    }
    std::sort(blocks.begin(), blocks.end());
    // Memory of the heap stays mapped while a block above it is in use;
    // anything mapped apart is unmapped when freed.
    const Range area = heapArea();
    const auto inHeap = [&](const char* block) {
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        return at >= area.begin && at + kBlockSize <= area.end;
    };
    char* keeper = nullptr;
    for (auto it = blocks.rbegin(); it != blocks.rend() && !keeper; ++it) {
        if (inHeap(*it))
            keeper = *it;
    }
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::vector<Range> ranges;
    for (char* block : blocks) {
        if (block == keeper)
            continue;
        if (keeper && inHeap(block) && block < keeper) {
            const auto at = reinterpret_cast<std::uintptr_t>(block);
            const Range pages{(at + pageSize - 1) & ~(pageSize - 1), (at + kBlockSize) & ~(pageSize - 1)};
            // Neighbours are one range; what lies between them is heap too.
            if (!ranges.empty() && pages.begin - ranges.back().end <= kBlockSize)
                ranges.back().end = pages.end;
            else if (pages.end > pages.begin)
                ranges.push_back(pages);
        }
        std::free(block);
    }
    // The last keeper goes once its worker is done, after the new blocks
    // took what lay free: nothing below the new keeper is handed back.
    g_touch.waitForFinished();
    std::free(std::exchange(g_keeper, keeper));
    if (ranges.empty()) {
        g_touch = QFuture<void>();
        return QtFuture::makeReadyFuture();
    }
    // On Qt's own pool, at the process's priority: the library's reads on
    // the background pool would hold it back past the turns it is for.
    g_touch = QtConcurrent::run(QThreadPool::globalInstance(), [ranges = std::move(ranges)] {
        for (const Range& range : ranges)
            touchPages(range.begin, range.end);
    });
    return g_touch;
#else
    (void)bytes;
    return QtFuture::makeReadyFuture();
#endif
}

} // namespace kestrum
