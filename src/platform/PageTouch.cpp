#include "PageTouch.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>

namespace kestrum {

namespace {

// The user of the memory starts at its low end: the slices go up from there.
constexpr std::uintptr_t kSlice = 256 * 1024;

} // namespace

void touchPages(std::uintptr_t begin, std::uintptr_t end)
{
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (std::uintptr_t at = begin & ~(pageSize - 1); at < end; at += kSlice) {
        const std::uintptr_t sliceEnd = std::min(at + kSlice, end);
#ifdef MADV_POPULATE_WRITE
        ::madvise(reinterpret_cast<void*>(at), sliceEnd - at, MADV_POPULATE_WRITE);
#endif
        // The value is not used.
        for (std::uintptr_t page = at; page < sliceEnd; page += pageSize)
            (void)__atomic_load_n(reinterpret_cast<const unsigned char*>(std::max(page, begin)), __ATOMIC_RELAXED);
    }
}

} // namespace kestrum
