#include "platform/HeapHeadroom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

using namespace kestrum;

namespace {

constexpr std::size_t kBlock = 32 * 1024;
constexpr std::size_t kBytes = 4 * 1024 * 1024;
constexpr long kPages = long(kBytes / 4096);

long threadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Allocates `kBytes` from this thread's heap in blocks and writes every
// byte, as a window's build would; returns the page faults that took.
long faultsToFill()
{
    std::vector<char*> blocks;
    const long before = threadFaults();
    for (std::size_t taken = 0; taken < kBytes; taken += kBlock) {
        auto* block = static_cast<char*>(std::malloc(kBlock));
        std::memset(block, 0x5a, kBlock);
        blocks.push_back(block);
    }
    const long taken = threadFaults() - before;
    for (char* block : blocks)
        std::free(block);
    return taken;
}

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// Kernels before 5.14 have no way to map a page writable without writing it.
bool kernelMapsAhead()
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t size = 4096;
    void* page = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    const bool mapped = madvise(page, size, MADV_POPULATE_WRITE) == 0;
    munmap(page, size);
    return mapped;
#else
    return false;
#endif
}

} // namespace

TEST(HeapHeadroom, TheHeapReservedAheadIsFilledWithoutPageFaultsOfItsThread)
{
    if (sanitized())
        GTEST_SKIP() << "the sanitizer's allocator keeps nothing in the program break's heap";
    if (!kernelMapsAhead())
        GTEST_SKIP() << "this kernel cannot map pages ahead";
    // Freed at the end of each fill, the memory goes back to the system:
    // the next fill meets fresh pages again.
    const long cold = std::min(faultsToFill(), faultsToFill());
    if (cold < kPages / 2)
        GTEST_SKIP() << "fresh heap memory took only " << cold << " faults for " << kPages << " pages here";

    HeapHeadroom::reserve(2 * kBytes).waitForFinished();
    const long reserved = faultsToFill();
    EXPECT_LT(reserved, kPages / 8) << "cold: " << cold;

    // A second reserve lets the first one's space go only after it holds its
    // own: what was mapped stays so.
    HeapHeadroom::reserve(2 * kBytes).waitForFinished();
    const long again = faultsToFill();
    EXPECT_LT(again, kPages / 8) << "cold: " << cold;
}
